/*
 * Implements the editing calls that text, CDATA sections and comments share. Each edit checks its
 * range, works on a wide copy of the text and assigns the result back through the owner document's
 * arena, so a failed check leaves the text unchanged.
 */
#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/EngineMessages.h"

namespace xsdmill::dom {

CharacterData::~CharacterData()
{
    m_data.Release(OwnerDocumentRef().Arena());
}

void CharacterData::SetData(const WideString& data)
{
    m_data.Assign(data, OwnerDocumentRef().Arena());
}

void CharacterData::CheckRange(int offset, int count, size_t length)
{
    // The signs are tested before the cast, which would turn a negative number into a huge one. An
    // offset equal to the length passes: it names the end of the text.
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > length)
        throw DOMException(Format(Messages::IndexSize, offset, count, static_cast<long long>(length)));
}

WideString CharacterData::SubstringData(int offset, int count)
{
    CheckRange(offset, count, m_data.Length());
    return m_data.ToWide().substr(static_cast<size_t>(offset), static_cast<size_t>(count));
}

void CharacterData::AppendData(const WideString& data)
{
    WideString text = m_data.ToWide();
    text += data;
    m_data.Assign(text, OwnerDocumentRef().Arena());
}

void CharacterData::InsertData(int offset, const WideString& data)
{
    CheckRange(offset, 0, m_data.Length());
    WideString text = m_data.ToWide();
    text.insert(static_cast<size_t>(offset), data);
    m_data.Assign(text, OwnerDocumentRef().Arena());
}

void CharacterData::DeleteData(int offset, int count)
{
    CheckRange(offset, count, m_data.Length());
    WideString text = m_data.ToWide();
    text.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
    m_data.Assign(text, OwnerDocumentRef().Arena());
}

// A count past the end stops at the end: replacing 10 characters from offset 4 of "abcdef" with
// "X" gives "abcdX".
void CharacterData::ReplaceData(int offset, int count, const WideString& data)
{
    CheckRange(offset, count, m_data.Length());
    WideString text = m_data.ToWide();
    text.replace(static_cast<size_t>(offset), static_cast<size_t>(count), data);
    m_data.Assign(text, OwnerDocumentRef().Arena());
}

} // namespace xsdmill::dom
