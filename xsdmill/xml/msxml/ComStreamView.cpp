/*
 * Presents a Stream to MSXML as an IStream whose position zero is where the stream stood when the
 * view was made. Exceptions from the stream are caught in each method that touches it and go
 * through Fail, which keeps the first one and answers a result code. The code that made the view
 * calls RethrowFailure after the COM call to get that exception back. The view refers to the
 * stream without owning it, so the stream must outlive every use of the view.
 */
#include "xsdmill/xml/msxml/ComStreamView.h"

#include <algorithm>
#include <cstring>

namespace xsdmill {

ComRef<ComStreamView> ComStreamView::Create(Stream& stream)
{
    // The count starts at 1 for the creator, so the pointer is adopted. The counting constructor
    // would raise it to 2 and the view would never be deleted.
    return ComRef<ComStreamView>::Adopt(new ComStreamView(stream));
}

ComStreamView::ComStreamView(Stream& stream)
    : m_stream(stream)
    , m_origin(stream.Position())
{
}

void ComStreamView::RethrowFailure()
{
    if (!m_failure)
        return;
    // The error information set for MSXML has served; the failure itself goes to the caller.
    SetErrorInfo(0, nullptr);
    // The exchange empties m_failure, so one failure is raised only once.
    std::rethrow_exception(std::exchange(m_failure, nullptr));
}

// Called from inside a catch block: keeps the failure and answers it as error information.
// Nothing may leave a COM method but its result, not even a shortage of memory for the message.
HRESULT ComStreamView::Fail(HRESULT result) noexcept
{
    // Later failures are often consequences of the first, so they do not replace it.
    if (!m_failure)
        m_failure = std::current_exception();
    try {
        try {
            // Throws the exception being handled again, only to sort it by type. The outer handler
            // takes other types as well as anything thrown while the message is built, which keeps
            // the noexcept promise.
            throw;
        } catch (const Exception& exception) {
            SetErrorInfoMessage(exception.Message());
        } catch (const std::exception& exception) {
            SetErrorInfoMessage(WideFromUtf8(exception.what()));
        }
    } catch (...) {
        // MSXML has the result code alone; the failure itself is kept for the caller.
    }
    return result;
}

HRESULT ComStreamView::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // ISequentialStream and IUnknown are bases of IStream, so one pointer answers all three.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ComStreamView::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG ComStreamView::Release()
{
    // The new count is kept in a local because the object, m_refCount included, is gone after the
    // delete.
    LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT ComStreamView::Read(void* buffer, ULONG count, ULONG* read)
{
    if (read)
        *read = 0;
    if (!buffer && count)
        return STG_E_INVALIDPOINTER;
    try {
        // For a count of 100, answers of 60 and 40 bytes give S_OK with 100 read; 60 and then 0
        // give S_FALSE with 60. If the stream throws midway, the reported count stays 0, since it
        // is stored only after the loop.
        size_t total = 0;
        // A stream may answer fewer bytes than asked before its end; COM readers take a short
        // read as the end.
        while (total < count) {
            size_t got = m_stream.Read(static_cast<char*>(buffer) + total, count - total);
            if (got == 0)
                break;
            total += got;
        }
        if (read)
            *read = static_cast<ULONG>(total);
        return total < count ? S_FALSE : S_OK;
    } catch (...) {
        return Fail(STG_E_READFAULT);
    }
}

HRESULT ComStreamView::Write(const void* buffer, ULONG count, ULONG* written)
{
    if (written)
        *written = 0;
    if (!buffer && count)
        return STG_E_INVALIDPOINTER;
    try {
        m_stream.Write(buffer, count);
        if (written)
            *written = count;
        return S_OK;
    } catch (...) {
        return Fail(STG_E_WRITEFAULT);
    }
}

HRESULT ComStreamView::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position)
{
    try {
        int64_t result = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            // Offsets count from m_origin. With an origin of 100, an offset of 20 seeks to 120 in
            // the stream, and the position answered below is 20 again.
            if (offset.QuadPart < 0)
                return STG_E_INVALIDFUNCTION;
            result = m_stream.Seek(m_origin + offset.QuadPart, SeekOrigin::Begin);
            break;
        case STREAM_SEEK_CUR:
            // Checked before moving, so a refused seek leaves the position alone. With the origin
            // at 100 and the stream at 110, an offset of -10 is accepted and -11 refused.
            if (m_stream.Position() + offset.QuadPart < m_origin)
                return STG_E_INVALIDFUNCTION;
            result = m_stream.Seek(offset.QuadPart, SeekOrigin::Current);
            break;
        case STREAM_SEEK_END:
            if (m_stream.Size() + offset.QuadPart < m_origin)
                return STG_E_INVALIDFUNCTION;
            result = m_stream.Seek(offset.QuadPart, SeekOrigin::End);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // The caller may pass null when it does not need the new position.
        if (position)
            position->QuadPart = static_cast<ULONGLONG>(result - m_origin);
        return S_OK;
    } catch (...) {
        return Fail(STG_E_SEEKERROR);
    }
}

HRESULT ComStreamView::SetSize(ULARGE_INTEGER)
{
    return E_NOTIMPL;
}

HRESULT ComStreamView::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    if (!target)
        return STG_E_INVALIDPOINTER;
    ULONGLONG totalRead = 0, totalWritten = 0;
    char buffer[4096];
    HRESULT result = S_OK;
    while (totalRead < count.QuadPart) {
        // A count of 5000 is copied as 4096 and then 904 bytes. The minimum is taken in 64 bits,
        // so a huge count meaning "to the end" is not cut before the comparison.
        ULONG chunk = static_cast<ULONG>(std::min<ULONGLONG>(sizeof buffer, count.QuadPart - totalRead));
        ULONG got = 0;
        result = Read(buffer, chunk, &got);
        // S_FALSE is a success code, so a short last chunk is still written; the end shows as zero
        // bytes.
        if (FAILED(result) || got == 0)
            break;
        // Counted before the write, so the caller learns how far the source moved even if the
        // target fails.
        totalRead += got;
        ULONG put = 0;
        result = target->Write(buffer, got, &put);
        totalWritten += put;
        if (FAILED(result))
            break;
    }
    if (read)
        read->QuadPart = totalRead;
    if (written)
        written->QuadPart = totalWritten;
    // Folds the S_FALSE of a read that met the end into S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT ComStreamView::Commit(DWORD)
{
    return S_OK;
}

HRESULT ComStreamView::Revert()
{
    return E_NOTIMPL;
}

HRESULT ComStreamView::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT ComStreamView::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT ComStreamView::Stat(STATSTG* statistics, DWORD)
{
    if (!statistics)
        return STG_E_INVALIDPOINTER;
    // Clears the name pointer too, so the caller finds no name to free.
    std::memset(statistics, 0, sizeof *statistics);
    try {
        statistics->type = STGTY_STREAM;
        int64_t size = m_stream.Size() - m_origin;
        // The size is negative when the view began beyond the end of the stream: a size of 50 with
        // an origin of 80 is answered as 0, not as a huge unsigned number.
        statistics->cbSize.QuadPart = static_cast<ULONGLONG>(size < 0 ? 0 : size);
        return S_OK;
    } catch (...) {
        return Fail(STG_E_ACCESSDENIED);
    }
}

HRESULT ComStreamView::Clone(IStream** clone)
{
    if (clone)
        *clone = nullptr;
    return E_NOTIMPL;
}

} // namespace xsdmill
