#pragma once

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"

#include <gtest/gtest.h>

#include <string>

namespace xsdmill::test {

std::string Utf8(const WideString& text);
// A fixture of tests/data/xsd99.
WideString Fixture(const char* name);
// A file name in the system's temporary folder, unique to this run.
WideString TemporaryFile(const char* name);
void WriteFile(const WideString& fileName, const std::string& content);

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

// The saved text of the document.
WideString Saved(IXMLSchemaDocument* document);

} // namespace xsdmill::test
