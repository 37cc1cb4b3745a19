/*
 * Builds the messages of the library's exceptions, mostly by filling a pattern through Format, and
 * keeps each as wide text and as UTF-8.
 */
#include "xsdmill/base/Exception.h"

#include "xsdmill/base/Messages.h"

namespace xsdmill {

// The UTF-8 copy is made from the member, as the parameter has already been moved from.
Exception::Exception(WideString message)
    : m_message(std::move(message))
    , m_utf8(Utf8FromWide(m_message))
{
}

EListError::EListError(long long index)
    : Exception(Format(Messages::ListIndexOutOfBounds, index))
{
}

EInterfaceNotSupported::EInterfaceNotSupported()
    : Exception(WideString(Messages::InterfaceNotSupported))
{
}

EFileError::EFileError(WideStringView fileName, WideStringView reason)
    : Exception(Format(Messages::CannotOpenFile, fileName) + (reason.empty() ? WideString() : u": " + WideString(reason)))
{
}

EAssertionFailed::EAssertionFailed(const char* condition, const char* file, int line)
    : Exception(Format(Messages::AssertionFailed, WideFromUtf8(condition), WideFromUtf8(file), line))
{
}

} // namespace xsdmill
