#pragma once

// The library's one export.
//
// Writes an XML Schema to TargetFile from SourceFile: a DTD (".dtd"), an XML instance document
// (".xml") or a schema written against the 1999 draft namespace (".xsd"). The texts are 8-bit
// in the system code page; a null pointer is the empty text. Answers 0 when the schema was
// written and -1 when no translator accepts the source. Any other failure is raised: natively as
// a C++ exception derived from std::exception, on Windows as a structured exception with the
// code XSDMILL_FAILURE_CODE whose first argument points at the message in UTF-16.

#ifdef _WIN32
#define XSDMILL_EXPORT __declspec(dllexport)
#define XSDMILL_CALL __cdecl
#else
#define XSDMILL_EXPORT __attribute__((visibility("default")))
#define XSDMILL_CALL
#endif

// 0xE0000000 | 'XSD': a customer-defined, error-severity exception code.
#define XSDMILL_FAILURE_CODE 0xE0585344u

extern "C" XSDMILL_EXPORT int XSDMILL_CALL GenerateSchemaFrom(const char* SourceFile, const char* TargetFile, const char* TargetNamespace, const char* TargetPrefix);

namespace xsdmill {

// The same work as the export, with failures as C++ exceptions on both targets.
int GenerateSchema(const char* sourceFile, const char* targetFile, const char* targetNamespace, const char* targetPrefix);

} // namespace xsdmill
