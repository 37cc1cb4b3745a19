#pragma once

// Documents of the native engine, made through the vendor registry as the document layer
// makes them.

#include "xsdmill/xml/dom/NativeVendor.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <gtest/gtest.h>

#include <string>

namespace xsdmill::testing {

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartNativeDOMVendor(); }
    static void TearDownTestSuite() { StopNativeDOMVendor(); }

    static Ref<IDOMDocument> NewDocument()
    {
        return ImplementationByVendorName("xsdmill")->CreateDocument(u"", u"", nullptr);
    }

    // A document loaded from text; the test fails when the text does not load.
    static Ref<IDOMDocument> Parse(const WideString& text)
    {
        auto document = NewDocument();
        auto persist = Query<IDOMPersist>(document);
        EXPECT_TRUE(persist->LoadXml(text)) << Utf8FromWide(Query<IDOMParseError>(document)->Reason());
        return document;
    }

    static WideString XmlOf(IDOMNode* node) { return Query<IDOMNodeExtension>(node)->Xml(); }

    static std::string DataPath(const char* name) { return std::string(XSDMILL_TEST_DATA) + "/dom/" + name; }
};

} // namespace xsdmill::testing
