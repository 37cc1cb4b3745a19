#pragma once

#include "xsdmill/base/Format.h"
#include "xsdmill/base/Text.h"

#include <exception>
#include <string>

namespace xsdmill {

// Every failure of the library is an exception carrying a message.
class Exception : public std::exception {
public:
    explicit Exception(WideString message);
    const WideString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    WideString m_message;
    std::string m_utf8;
};

// Failures of the node and document layers; the schema model's failures derive from it.
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

class ESchemaError : public EXMLDocError {
public:
    using EXMLDocError::EXMLDocError;
};

// A change to the schema model is refused.
class ESchemaValidation : public ESchemaError {
public:
    using ESchemaError::ESchemaError;
};

// Schema text cannot be understood.
class ESchemaParse : public ESchemaError {
public:
    using ESchemaError::ESchemaError;
};

class DOMException : public Exception {
public:
    using Exception::Exception;
};

// "List index out of bounds (%d)"
class EListError : public Exception {
public:
    explicit EListError(long long index);
};

// "Interface not supported"
class EInterfaceNotSupported : public Exception {
public:
    EInterfaceNotSupported();
};

// "Cannot open file %s"
class EFileError : public Exception {
public:
    explicit EFileError(WideStringView fileName, WideStringView reason = {});
};

// A broken internal rule: a fault of the library, not of its input.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const char* condition, const char* file, int line);
};

#define XSDMILL_ASSERT(condition)                                             \
    do {                                                                      \
        if (!(condition))                                                     \
            throw ::xsdmill::EAssertionFailed(#condition, __FILE__, __LINE__); \
    } while (false)

} // namespace xsdmill
