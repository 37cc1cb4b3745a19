#ifndef XSDMILL_GENERATE_SCHEMA_FROM_H
#define XSDMILL_GENERATE_SCHEMA_FROM_H

/*
 * xsdmill: writes a W3C XML Schema (namespace "http://www.w3.org/2001/XMLSchema", prefix "xs")
 * to TargetFile, made from SourceFile. The source's extension chooses the translator:
 *
 *   ".dtd"  a Document Type Definition; each element becomes a global element with a named type
 *   ".xml"  an XML document; the schema is inferred from its elements, attributes and texts
 *   ".xsd"  a schema whose root element declares a prefix for the 1999 draft namespace
 *           "http://www.w3.org/1999/XMLSchema"; it is rewritten against the 2001 namespace
 *
 * TargetNamespace is the target namespace of the new schema (empty: none). TargetPrefix is the
 * prefix bound to it (empty: the default namespace); it is ignored without a namespace.
 *
 * The texts are 8-bit in the system code page: the LC_CTYPE character set of the process on
 * Linux (the "C" locale reads as UTF-8), the ANSI code page on Windows. A null pointer is the
 * empty text. The library only reads them.
 *
 * Answers 0 when the schema was written to TargetFile, and -1 when no translator accepts
 * SourceFile (nothing is written then). A failure before the schema is saved leaves an existing
 * TargetFile as it was; on Linux the save itself writes a temporary file and renames it over
 * TargetFile. Every other outcome, a missing or malformed source among them, is a failure that
 * is raised, and no result is returned:
 *
 *   - on Linux as a C++ exception derived from std::exception, whose what() is the message in
 *     UTF-8, naming the file and line where there is one. Call the function from C++ and catch
 *     std::exception. A C caller cannot catch it: a failure ends the process (std::terminate),
 *     so C code that must survive failures calls it through a small C++ function with a
 *     try/catch;
 *   - on Windows (xsdmill.dll, cdecl, exported by name) as a structured exception with the code
 *     XSDMILL_FAILURE_CODE, whose first argument points at the message in UTF-16 and whose second
 *     is its length in UTF-16 units, so callers built with any compiler receive it. The calling
 *     thread must have initialised COM.
 *
 * Link with -lxsdmill, or with `pkg-config --cflags --libs xsdmill`.
 */

#ifdef _WIN32
#ifdef XSDMILL_BUILDING_LIBRARY
#define XSDMILL_EXPORT __declspec(dllexport)
#else
#define XSDMILL_EXPORT __declspec(dllimport)
#endif
#define XSDMILL_CALL __cdecl
/* 0xE0000000 | 'XSD': a customer-defined exception code of error severity. */
#define XSDMILL_FAILURE_CODE 0xE0585344u
#else
#define XSDMILL_EXPORT __attribute__((visibility("default")))
#define XSDMILL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

XSDMILL_EXPORT int XSDMILL_CALL GenerateSchemaFrom(const char* SourceFile, const char* TargetFile,
    const char* TargetNamespace, const char* TargetPrefix);

#ifdef __cplusplus
}
#endif

#endif
