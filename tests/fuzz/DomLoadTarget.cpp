// The native DOM engine's load: the bytes are loaded, every node walked, the document saved,
// the saved bytes loaded again and saved again. A document that loaded must load again from
// its own save, and the two saves must be the same bytes.

#include "FuzzSupport.h"

#include "xsdmill/base/Stream.h"
#include "xsdmill/xml/dom/NativeVendor.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <vector>

using namespace xsdmill;

namespace {

Ref<IDOMDocument> NewDocument()
{
    // The initialiser of a local static runs once, on the first call, so the vendor is registered
    // before the lookup below and is not registered again for later inputs.
    static bool started = (StartNativeDOMVendor(), true);
    (void)started;
    return ImplementationByVendorName("xsdmill")->CreateDocument(u"", u"", nullptr);
}

// Reads everything a caller can read of each node, without recursion.
void Walk(IDOMNode* root)
{
    // The pending nodes are held on the heap, so deeply nested input cannot exhaust the call
    // stack.
    std::vector<Ref<IDOMNode>> pending { Ref<IDOMNode>(root) };
    // Adding up the sizes puts every string read to some use; the total itself is of no interest.
    size_t characters = 0;
    while (!pending.empty()) {
        Ref<IDOMNode> node = std::move(pending.back());
        pending.pop_back();
        characters += node->NodeName().size() + node->NodeValue().size() + node->NamespaceURI().size() + node->Prefix().size() + node->LocalName().size();
        (void)node->NodeType();
        // Nodes of a kind without attributes answer null here.
        if (auto attributes = node->Attributes()) {
            for (int i = 0, count = attributes->Length(); i < count; ++i)
                pending.push_back(attributes->Item(i));
        }
        if (auto doctype = Query<IDOMDocumentType>(node)) {
            characters += doctype->InternalSubset().size() + doctype->SystemId().size() + doctype->PublicId().size();
            // Either map may be null, which counts as zero entries.
            for (auto map : { doctype->Entities(), doctype->Notations() }) {
                for (int i = 0, count = map ? map->Length() : 0; i < count; ++i)
                    pending.push_back(map->Item(i));
            }
        }
        // Pushed from last to first, so that children a, b, c are popped as a, b, c.
        for (auto child = node->LastChild(); child; child = child->PreviousSibling())
            pending.push_back(child);
    }
    (void)characters;
}

std::vector<uint8_t> Saved(IDOMDocument* document)
{
    MemoryStream stream;
    Query<IDOMPersist>(document)->SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = NewDocument();
    MemoryStream source(data, size);
    bool loaded = false;
    // The flag stays false both when the load answers false and when it raises a message, so a
    // rejected input ends quietly either way.
    fuzz::RunExpectingMessage([&] { loaded = Query<IDOMPersist>(document)->LoadFromStream(source); });
    if (!loaded)
        return 0;
    Walk(document.get());
    std::vector<uint8_t> first;
    // A document that loaded may still refuse to be saved, provided it gives a message; there is
    // then nothing to compare.
    if (!fuzz::RunExpectingMessage([&] { first = Saved(document.get()); }))
        return 0;

    auto again = NewDocument();
    MemoryStream saved(first);
    bool reloaded = false;
    // From here on a refusal is a finding, because this input is the library's own output and no
    // longer arbitrary bytes.
    fuzz::RunExpectingMessage([&] { reloaded = Query<IDOMPersist>(again)->LoadFromStream(saved); });
    if (!reloaded)
        fuzz::Finding("the saved document does not load: " + Utf8FromWide(Query<IDOMParseError>(again)->Reason()));
    Walk(again.get());
    std::vector<uint8_t> second;
    if (!fuzz::RunExpectingMessage([&] { second = Saved(again.get()); }))
        fuzz::Finding("the reloaded document cannot be saved");
    // The two saves are compared with each other and not with the input, which may spell the same
    // document differently.
    if (first != second)
        fuzz::Finding("the second save differs from the first");
    return 0;
}
