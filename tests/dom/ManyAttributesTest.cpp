/*
 * Puts elements with dozens or hundreds of attributes through sets, removals, renames,
 * replacements, clones and moves, then checks that lookups still agree with the attribute map. A
 * case's function makes the changes and returns extra names to probe; the shared check then
 * compares the lookups with a plain walk of the map. Because the walk goes by position only, it
 * serves as the reference for the lookups by name. Order matters, as duplicates are resolved in
 * favour of the earliest slot.
 */
#include "EngineTest.h"

#include <functional>

namespace xsdmill::testing {
namespace {

// Every lookup by name must find what a walk of the attribute map in order finds: the first
// attribute of that qualified name, or of that namespace and local name. Elements with many
// attributes find theirs through an index that each change of the map must keep true.
void ExpectLookupsAgreeWithTheMap(IDOMElement* element, const std::vector<WideString>& probes)
{
    // The map is live, so the walks below see the element as it stands after the changes.
    auto map = element->Attributes();
    auto firstByName = [&](const WideString& qualified) -> Ref<IDOMNode> {
        for (int i = 0; i < map->Length(); ++i) {
            if (map->Item(i)->NodeName() == qualified)
                return map->Item(i);
        }
        return nullptr;
    };
    auto firstByNamespace = [&](const WideString& namespaceURI, const WideString& localName) -> Ref<IDOMNode> {
        for (int i = 0; i < map->Length(); ++i) {
            auto item = map->Item(i);
            if (item->NamespaceURI() == namespaceURI && item->LocalName() == localName)
                return item;
        }
        return nullptr;
    };
    // The probes are mostly names that were removed or never set, to catch stale entries; the
    // names in the map are added to catch missing ones.
    std::vector<WideString> names = probes;
    for (int i = 0; i < map->Length(); ++i)
        names.push_back(map->Item(i)->NodeName());
    for (const WideString& name : names) {
        auto expected = firstByName(name);
        EXPECT_EQ(element->HasAttribute(name), expected != nullptr) << Utf8FromWide(name);
        EXPECT_EQ(element->GetAttribute(name), expected ? expected->NodeValue() : WideString()) << Utf8FromWide(name);
        // Compares node identity, not just values: with two slots of one name, equal text could
        // hide that the wrong slot was found. "expected" keeps its node alive, so the lookup has
        // to return that same object.
        EXPECT_EQ(static_cast<IDOMNode*>(element->GetAttributeNode(name).get()), expected.get()) << Utf8FromWide(name);
        EXPECT_EQ(map->GetNamedItem(name).get(), expected.get()) << Utf8FromWide(name);
    }
    std::vector<std::pair<WideString, WideString>> namespaced;
    // Each name is tried in no namespace and in both test namespaces, so that a match on the local
    // name alone is caught.
    for (const WideString& namespaceURI : { WideString(), WideString(u"urn:one"), WideString(u"urn:two") }) {
        for (const WideString& name : names)
            namespaced.emplace_back(namespaceURI, name.substr(name.find(u':') + 1));
    }
    for (const auto& [namespaceURI, localName] : namespaced) {
        auto expected = firstByNamespace(namespaceURI, localName);
        std::string where = Utf8FromWide(namespaceURI) + " " + Utf8FromWide(localName);
        EXPECT_EQ(element->HasAttributeNS(namespaceURI, localName), expected != nullptr) << where;
        EXPECT_EQ(element->GetAttributeNS(namespaceURI, localName), expected ? expected->NodeValue() : WideString()) << where;
        EXPECT_EQ(map->GetNamedItemNS(namespaceURI, localName).get(), expected.get()) << where;
    }
}

WideString Numbered(const char16_t* stem, int number)
{
    WideString name(stem);
    // Decimal digits are ASCII, so widening them one by one is enough.
    for (char c : std::to_string(number))
        name.push_back(static_cast<char16_t>(c));
    return name;
}

void SetNumbered(IDOMElement* element, int count, const char16_t* stem = u"a")
{
    // Gives a0="v0", a1="v1" and so on; setting a name that exists replaces its value and keeps
    // its slot.
    for (int i = 0; i < count; ++i)
        element->SetAttribute(Numbered(stem, i), Numbered(u"v", i));
}

void SetNumberedNS(IDOMElement* element, int count, const WideString& namespaceURI, const char16_t* stem)
{
    // The value repeats the qualified name, so a lookup by namespace shows by its value which
    // prefix it found.
    for (int i = 0; i < count; ++i)
        element->SetAttributeNS(namespaceURI, Numbered(stem, i), Numbered(stem, i));
}

WideString NamesInOrder(IDOMElement* element)
{
    auto map = element->Attributes();
    WideString names;
    // A space follows every name, so a prefix of the result can be compared without "a6" matching
    // "a60".
    for (int i = 0; i < map->Length(); ++i)
        names += map->Item(i)->NodeName() + u" ";
    return names;
}

struct ManyAttributesCase {
    const char* name;
    // Changes the element "r" of a fresh document; answers the names to probe besides those
    // the element holds.
    std::function<std::vector<WideString>(IDOMDocument*, IDOMElement*)> change;
};

class ManyAttributesTest : public EngineTest, public ::testing::WithParamInterface<ManyAttributesCase> { };

TEST_P(ManyAttributesTest, LookupsFindWhatTheMapHolds)
{
    auto document = Parse(u"<r/>");
    auto element = document->DocumentElement();
    // The changes run first; the names they return are then looked up on the same element.
    std::vector<WideString> probes = GetParam().change(document, element);
    ExpectLookupsAgreeWithTheMap(element, probes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyAttributesTest,
    ::testing::Values(
        ManyAttributesCase { "setMany", [](IDOMDocument*, IDOMElement* r) {
            SetNumbered(r, 200);
            SetNumbered(r, 200); // each one again: values replaced, no slot added
            EXPECT_EQ(r->Attributes()->Length(), 200);
            return std::vector<WideString> { u"a200", u"b0" };
        } },
        ManyAttributesCase { "removeFrontMiddleEnd", [](IDOMDocument*, IDOMElement* r) {
            SetNumbered(r, 100);
            // A lookup before the first removal, so the removals work on a map that has already
            // been searched.
            r->GetAttribute(u"a0");
            r->RemoveAttribute(u"a0");
            r->RemoveAttribute(u"a50");
            r->RemoveAttribute(u"a99");
            r->SetAttribute(u"a50", u"again");
            // Three removals leave 97 slots, 0 to 96, so "a50" set again is appended as slot 97
            // and does not return to its old place.
            EXPECT_EQ(r->Attributes()->Item(97)->NodeName(), u"a50");
            return std::vector<WideString> { u"a0", u"a99" };
        } },
        ManyAttributesCase { "removeDownBelowTheIndexAndBack", [](IDOMDocument*, IDOMElement* r) {
            SetNumbered(r, 40);
            // Removes from the end until a0 to a4 are left, checking each time that the name is
            // gone. The 60 names added next take the count to 65, so the lookup crosses its size
            // threshold in both directions.
            for (int i = 39; i >= 5; --i) {
                r->RemoveAttribute(Numbered(u"a", i));
                EXPECT_FALSE(r->HasAttribute(Numbered(u"a", i)));
            }
            SetNumbered(r, 60, u"b");
            return std::vector<WideString> { u"a5", u"a39" };
        } },
        ManyAttributesCase { "removeEveryOneFromTheEndOrTheFront", [](IDOMDocument*, IDOMElement* r) {
            // Duplicate local names in two namespaces, so that each removal hands the
            // namespaced lookup on to a later slot.
            SetNumberedNS(r, 40, u"urn:one", u"p:a");
            SetNumberedNS(r, 40, u"urn:two", u"q:a");
            // Takes q:a39 down to q:a20 off the end and then p:a0 up to p:a29 off the front. The
            // neighbour is looked up after each removal, so a wrong shift shows at the step that
            // caused it. 80 - 50 leaves 30: ten of "p" and twenty of "q".
            for (int i = 39; i >= 20; --i) {
                r->RemoveAttributeNS(u"urn:two", Numbered(u"a", i));
                EXPECT_EQ(r->GetAttribute(Numbered(u"q:a", i - 1)), Numbered(u"q:a", i - 1));
            }
            for (int i = 0; i < 30; ++i) {
                r->RemoveAttributeNS(u"urn:one", Numbered(u"a", i));
                EXPECT_EQ(r->GetAttributeNS(u"urn:one", Numbered(u"a", i + 1)), Numbered(u"p:a", i + 1));
            }
            EXPECT_EQ(r->Attributes()->Length(), 30);
            return std::vector<WideString> { u"p:a0", u"q:a39" };
        } },
        ManyAttributesCase { "removeNearTheFrontAfterSlotsOfOneQualifiedName", [](IDOMDocument*, IDOMElement* r) {
            // Slots come in pairs with one qualified name: a2 stands in slots 4 and 5, a5 in 10
            // and 11. The second of one pair is removed and then the first of an earlier pair, so
            // "p:a2" must now lead to the slot in urn:two.
            for (int i = 0; i < 40; ++i) {
                r->SetAttributeNS(u"urn:one", Numbered(u"p:a", i), u"one");
                r->SetAttributeNS(u"urn:two", Numbered(u"p:a", i), u"two");
            }
            r->RemoveAttributeNS(u"urn:two", u"a5");
            r->RemoveAttributeNS(u"urn:one", u"a2");
            EXPECT_EQ(r->GetAttributeNS(u"urn:two", u"a2"), u"two");
            return std::vector<WideString> { u"p:a2", u"p:a5" };
        } },
        ManyAttributesCase { "removeFromTheFrontThenAppendAndRemoveAll", [](IDOMDocument*, IDOMElement* r) {
            // Room left at the front is taken back when the block would grow, and the slots
            // move again when it grows after all.
            SetNumbered(r, 100);
            std::vector<Ref<IDOMAttr>> held;
            // held[i] is the node of "a" followed by 50 + i.
            for (int i = 50; i < 100; ++i)
                held.push_back(r->GetAttributeNode(Numbered(u"a", i)));
            // 100 - 40 leaves 60 slots, and 200 more make 260. Removing a40 to a59 then makes
            // "a60" the first.
            for (int i = 0; i < 40; ++i)
                r->RemoveAttribute(Numbered(u"a", i));
            SetNumbered(r, 200, u"b");
            for (int i = 0; i < 20; ++i)
                r->RemoveAttribute(Numbered(u"a", 40 + i));
            // held[0] to held[9] belong to the removed a50 to a59, so writing to them must reach
            // no slot. held[10] is a60 and held[49] is a99, which gives "w10" and "w49".
            for (int i = 0; i < 50; ++i)
                held[i]->SetValue(Numbered(u"w", i));
            EXPECT_EQ(r->GetAttribute(u"a60"), u"w10");
            EXPECT_EQ(r->GetAttribute(u"a99"), u"w49");
            EXPECT_EQ(NamesInOrder(r).substr(0, 12), u"a60 a61 a62 ");
            // Empties the map from the front by name, then fills it again, so nothing of the
            // earlier names may be found.
            while (r->Attributes()->Length() > 0)
                r->Attributes()->RemoveNamedItem(r->Attributes()->Item(0)->NodeName());
            SetNumbered(r, 50, u"c");
            return std::vector<WideString> { u"a0", u"a59", u"b0" };
        } },
        ManyAttributesCase { "removeThroughTheMap", [](IDOMDocument*, IDOMElement* r) {
            SetNumberedNS(r, 80, u"urn:one", u"p:a");
            auto map = r->Attributes();
            // Four ways to remove: by name and by namespace through the map, by namespace through
            // the element, and by node. Lookups must forget the name after any of them.
            map->RemoveNamedItem(u"p:a3");
            map->RemoveNamedItemNS(u"urn:one", u"a7");
            r->RemoveAttributeNS(u"urn:one", u"a79");
            r->RemoveAttributeNode(r->GetAttributeNodeNS(u"urn:one", u"a40"));
            return std::vector<WideString> { u"p:a3", u"p:a7", u"p:a40", u"p:a79" };
        } },
        ManyAttributesCase { "sameLocalNamesInTwoNamespaces", [](IDOMDocument*, IDOMElement* r) {
            // "a0" exists three times as a local name, in urn:one, in urn:two and in no namespace,
            // and the namespace has to tell them apart.
            SetNumberedNS(r, 60, u"urn:one", u"p:a");
            SetNumberedNS(r, 60, u"urn:two", u"q:a");
            SetNumbered(r, 60);
            EXPECT_EQ(r->Attributes()->Length(), 180);
            return std::vector<WideString> {};
        } },
        ManyAttributesCase { "sameQualifiedNameInTwoNamespaces", [](IDOMDocument*, IDOMElement* r) {
            // The namespace differs, so the second run adds 50 slots and does not overwrite the
            // first, though the qualified names are equal.
            SetNumberedNS(r, 50, u"urn:one", u"p:a");
            SetNumberedNS(r, 50, u"urn:two", u"p:a");
            r->RemoveAttributeNS(u"urn:one", u"a10"); // "p:a10" is now the one in urn:two
            return std::vector<WideString> {};
        } },
        ManyAttributesCase { "sameLocalNameInNoNamespace", [](IDOMDocument*, IDOMElement* r) {
            SetNumbered(r, 50);
            SetNumbered(r, 50, u"p:a"); // no namespace either, local names "a0" and on again
            r->RemoveAttribute(u"a10"); // "p:a10" is now the first of local name "a10"
            // Changes the slot named "a20" only; "p:a20" has the same local name but keeps its
            // value.
            r->SetAttribute(u"a20", u"again");
            return std::vector<WideString> { u"a10" };
        } },
        ManyAttributesCase { "renameByReplacingThePrefix", [](IDOMDocument*, IDOMElement* r) {
            SetNumberedNS(r, 50, u"urn:one", u"p:a");
            // Appended as slot 50, since no attribute has this namespace and local name yet.
            r->SetAttributeNS(u"urn:two", u"q:a20", u"a later slot of the new name");
            // Matches slot 20 by namespace and local name and changes its prefix in place. "q:a20"
            // now stands in slots 20 and 50, and a lookup by name must switch to the earlier one.
            r->SetAttributeNS(u"urn:one", u"q:a20", u"renamed");
            EXPECT_EQ(r->Attributes()->Item(20)->NodeName(), u"q:a20");
            return std::vector<WideString> { u"p:a20" };
        } },
        ManyAttributesCase { "renameByReplacingTheNode", [](IDOMDocument*, IDOMElement* r) {
            SetNumberedNS(r, 50, u"urn:one", u"p:a");
            // Same namespace and local name as "p:a30", so the node takes over slot 30 and brings
            // its own prefix; the old qualified name must no longer be found.
            auto attribute = r->OwnerDocument()->CreateAttributeNS(u"urn:one", u"s:a30");
            attribute->SetValue(u"replaced by node");
            r->SetAttributeNodeNS(attribute);
            EXPECT_EQ(r->Attributes()->Item(30)->NodeName(), u"s:a30");
            return std::vector<WideString> { u"p:a30" };
        } },
        ManyAttributesCase { "replaceByNameIntoAnotherNamespace", [](IDOMDocument* d, IDOMElement* r) {
            SetNumbered(r, 50, u"p:a");
            // SetAttributeNode matches by qualified name, so this node replaces the "p:a25" that
            // has no namespace. The slot stays at 25 while its namespace key changes.
            auto attribute = d->CreateAttributeNS(u"urn:two", u"p:a25");
            attribute->SetValue(u"now namespaced");
            r->SetAttributeNode(attribute);
            EXPECT_EQ(r->Attributes()->Item(25)->NamespaceURI(), u"urn:two");
            return std::vector<WideString> {};
        } },
        ManyAttributesCase { "parsedThenChanged", [](IDOMDocument* d, IDOMElement*) {
            WideString text = u"<r xmlns:p='urn:one'";
            for (int i = 0; i < 70; ++i)
                text += u" " + Numbered(u"a", i) + u"='x' " + Numbered(u"p:a", i) + u"='y'";
            text += u"/>";
            EXPECT_TRUE(Query<IDOMPersist>(d)->LoadXml(text));
            // The load has replaced the tree, so the element is fetched anew.
            auto parsed = d->DocumentElement();
            parsed->RemoveAttribute(u"a3");
            parsed->SetAttributeNS(u"urn:two", u"q:a3", u"z");
            // The probes run on "r", which no longer belongs to the document: check here.
            ExpectLookupsAgreeWithTheMap(parsed, { u"a3", u"p:a200" });
            return std::vector<WideString> {};
        } },
        ManyAttributesCase { "cloned", [](IDOMDocument*, IDOMElement* r) {
            SetNumberedNS(r, 60, u"urn:one", u"p:a");
            SetNumbered(r, 10);
            auto clone = Query<IDOMElement>(r->CloneNode(false));
            // The clone is changed after copying. "added" is then probed on the original and "a2"
            // on the clone, so the two must share no lookup state.
            clone->SetAttribute(u"added", u"to the clone");
            clone->RemoveAttribute(u"a2");
            ExpectLookupsAgreeWithTheMap(clone, { u"a2" });
            return std::vector<WideString> { u"added" };
        } },
        ManyAttributesCase { "movedOutOfADocumentThatGoes", [](IDOMDocument* d, IDOMElement* r) {
            Ref<IDOMElement> moved;
            {
                // The source document goes at the end of this block, after its element has been
                // moved under "r". The attributes set while it was the owner must still be found,
                // and a further one can be added.
                auto source = ImplementationByVendorName("xsdmill")->CreateDocument(u"", u"", nullptr);
                moved = source->CreateElement(u"m");
                SetNumberedNS(moved, 60, u"urn:one", u"p:a");
                SetNumbered(moved, 10);
                r->AppendChild(moved);
                EXPECT_EQ(moved->OwnerDocument().get(), d);
            }
            moved->SetAttribute(u"added", u"after the move");
            ExpectLookupsAgreeWithTheMap(moved, { u"a10" });
            return std::vector<WideString> {};
        } }),
    [](const auto& info) { return std::string(info.param.name); });

class AttributeNodeSlotTest : public EngineTest { };

TEST_F(AttributeNodeSlotTest, AttributeNodesKeepTheirSlotsWhenEarlierOnesAreRemoved)
{
    auto document = Parse(u"<r/>");
    auto element = document->DocumentElement();
    SetNumbered(element, 60);
    std::vector<Ref<IDOMAttr>> nodes;
    for (int i = 0; i < 60; ++i)
        nodes.push_back(element->GetAttributeNode(Numbered(u"a", i)));
    // Later slots move down by one, and by two after "a30" goes: a31 ends in slot 29. A held node
    // that kept its old position would write into a neighbour's value.
    element->RemoveAttribute(u"a0");
    element->RemoveAttribute(u"a30");
    for (int i = 1; i < 60; ++i) {
        if (i == 30)
            continue;
        // Written through the node and read back by name, so both have to reach the same slot.
        nodes[i]->SetValue(Numbered(u"w", i));
        EXPECT_EQ(element->GetAttribute(Numbered(u"a", i)), Numbered(u"w", i));
        EXPECT_TRUE(nodes[i]->Specified());
    }
    // Taken off before the loop, it still has the value it was given at the start.
    EXPECT_EQ(nodes[30]->Value(), u"v30");
    EXPECT_EQ(NamesInOrder(element).substr(0, 9), u"a1 a2 a3 ");
}

} // namespace
} // namespace xsdmill::testing
