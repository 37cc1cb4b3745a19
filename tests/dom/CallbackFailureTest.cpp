/*
 * Makes one libxml2 callback at a time throw during a load and checks that the exception reaches
 * the caller and the document ends up empty. The fixture installs a probe that receives the name
 * of the running callback and throws when it equals g_failingCallback. Each case pairs such a name
 * with a source that makes the callback run, and is loaded once from text and once from a stream.
 * The name is set just before the load that should fail.
 */
#include "EngineTest.h"

#include "xsdmill/xml/dom/Parser.h"

#include <cstring>

using namespace xsdmill;
using namespace xsdmill::testing;

namespace {

// A C++ failure in any callback libxml2 makes must leave the load as it was raised, with
// libxml2's frames between left intact and everything the parse had made freed (the
// sanitizer build checks the last).
const char* g_failingCallback = nullptr;

// A null choice switches the failure off while the probe stays installed. The names are compared
// as text, since equal literals need not share an address.
void FailInChosenCallback(const char* callback)
{
    if (g_failingCallback && std::strcmp(callback, g_failingCallback) == 0)
        throw Exception(u"failure in " + WideFromUtf8(callback));
}

struct CallbackCase {
    const char* callback;
    const char16_t* source;
};

// Each source holds what its callback needs. For "reference", the external subset matters: with
// one declared, an undeclared entity is not a well-formedness error, so parsing can go on to
// report the reference.
const CallbackCase CallbackCases[] = {
    { "read", u"<r/>" },
    { "start document", u"<?xml version=\"1.0\"?><r/>" },
    { "internal subset", u"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>" },
    { "start element", u"<r><a/></r>" },
    { "end element", u"<r><a/></r>" },
    { "characters", u"<r>text</r>" },
    { "CDATA block", u"<r><![CDATA[a]]></r>" },
    { "comment", u"<r><!--c--></r>" },
    { "processing instruction", u"<r><?p d?></r>" },
    { "reference", u"<!DOCTYPE r SYSTEM \"r.dtd\"><r>&e;</r>" },
    { "entity loader", u"<!DOCTYPE r [<!ENTITY e SYSTEM \"e.txt\">]><r>&e;</r>" },
    { "error", u"<r><a></r>" },
    { "end document", u"<r/>" },
    { "notation scan", u"<!DOCTYPE r [<!NOTATION n SYSTEM \"n\">]><r/>" },
};

class CallbackFailureTest : public EngineTest, public ::testing::WithParamInterface<CallbackCase> {
protected:
    void SetUp() override { dom::SetCallbackProbeForTesting(FailInChosenCallback); }
    // Runs after a failed test too, so that neither the choice nor the probe reaches the tests
    // that follow.
    void TearDown() override
    {
        g_failingCallback = nullptr;
        dom::SetCallbackProbeForTesting(nullptr);
    }
};

TEST_P(CallbackFailureTest, TheFailureLeavesTheLoadAndTheDocumentEmpty)
{
    const CallbackCase& parameter = GetParam();
    // Starting with content shows that the failed load empties the document, not merely that
    // nothing was added.
    auto document = Parse(u"<old/>");
    auto persist = Query<IDOMPersist>(document);

    // Chosen only after the first parse, which passes through the same callbacks and would fail as
    // well.
    g_failingCallback = parameter.callback;
    try {
        persist->LoadXml(parameter.source);
        // Records the failure without leaving the test, so the checks below still run.
        ADD_FAILURE() << "the load did not fail in " << parameter.callback;
    } catch (const Exception& failure) {
        EXPECT_EQ(Utf8FromWide(failure.Message()), std::string("failure in ") + parameter.callback);
    }
    EXPECT_FALSE(document->HasChildNodes());

    // The parser and this thread are left fit for the next load.
    g_failingCallback = nullptr;
    EXPECT_TRUE(persist->LoadXml(u"<next/>"));
    EXPECT_EQ(document->DocumentElement()->TagName(), u"next");
}

TEST_P(CallbackFailureTest, TheFailureOfAStreamLoadLeavesTheLoad)
{
    const CallbackCase& parameter = GetParam();
    auto document = NewDocument();
    std::string bytes = Utf8FromWide(parameter.source);
    MemoryStream stream(bytes.data(), bytes.size());
    g_failingCallback = parameter.callback;
    EXPECT_THROW(Query<IDOMPersist>(document)->LoadFromStream(stream), Exception);
    EXPECT_FALSE(document->HasChildNodes());
}

INSTANTIATE_TEST_SUITE_P(EveryCallback, CallbackFailureTest, ::testing::ValuesIn(CallbackCases),
    [](const ::testing::TestParamInfo<CallbackCase>& info) {
        // GoogleTest allows no spaces in these names, so "start element" becomes "startelement";
        // the names stay distinct without them.
        std::string name;
        for (const char* c = info.param.callback; *c; ++c) {
            if (*c != ' ')
                name += *c;
        }
        return name;
    });

} // namespace
