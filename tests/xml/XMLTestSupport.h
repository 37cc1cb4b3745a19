#pragma once

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/XMLMessages.h"
#include "xsdmill/xml/XMLNode.h"
#include "xsdmill/xml/XMLNodeCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace xsdmill::test {

// Whether the default vendor can make a DOM document; the tests that need one skip otherwise.
bool DOMAvailable();
// What the default vendor's DOM can do, where DOMs differ (Wine's MSXML cannot read the
// attributes of a document type, and lists a new namespaced element's namespace as an
// attribute it then cannot hand out).
bool DOMReadsDocumentTypeAttributes();
bool DOMCreatesNamespacedElementsWithoutAttributes();
// Every namespace declaration of a loaded element appears as an xmlns attribute (Wine shows
// the first one again in place of the others).
bool DOMShowsNamespaceDeclarations();
bool DOMNormalizesElements();

std::string Utf8(const WideString& text);
WideString DataFile(const char* name);
// A file name in the system's temporary folder, unique to this run.
WideString TemporaryFile(const char* name);

// The message of the exception the statement throws, or "(no exception)".
template<typename E = Exception, typename F>
WideString MessageOf(F&& statement)
{
    try {
        statement();
    } catch (const E& error) {
        return error.Message();
    }
    return u"(no exception)";
}

// One node change as a document reports it.
struct ChangeReport {
    bool before;
    WideString node;
    TNodeChange change;
    friend bool operator==(const ChangeReport&, const ChangeReport&) = default;
};

class XMLLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!DOMAvailable())
            GTEST_SKIP() << "no DOM vendor can make a document";
    }

    // An open document, empty or loaded from the text.
    Ref<TXMLDocument> NewDocument(const WideString& text = {});
    // Records the node changes of the document in `reports`.
    void RecordChanges(TXMLDocument* document);
    // The texts of the nodes of a list: element names, and the data of other nodes in brackets.
    static std::vector<WideString> Shape(IXMLNodeList* list);
    // Shape(list) == expected. Where the DOM merges adjacent text nodes (Wine's MSXML does),
    // formatting text is compared as white space only.
    static ::testing::AssertionResult HasShape(IXMLNodeList* list, std::vector<WideString> expected);
    static WideString Saved(IXMLDocument* document);
    // Saved(document) with line feeds for line breaks: not every DOM keeps the carriage returns.
    static WideString SavedWithLineFeeds(IXMLDocument* document);

    std::vector<ChangeReport> reports;
};

} // namespace xsdmill::test
