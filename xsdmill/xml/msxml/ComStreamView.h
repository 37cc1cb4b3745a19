#pragma once

// A COM stream over one of our streams, for MSXML to load from and save to.

#include "xsdmill/xml/msxml/ComSupport.h"

#include "xsdmill/base/Stream.h"

#include <exception>
#include <objidl.h>

namespace xsdmill {

// Reads and writes the stream from its current position on: seeking and the size are relative
// to the position the view starts at. A failure of the stream is answered to MSXML as a failure
// result with the failure's message as error information, and kept, so that the operation that
// handed out the view can report it even when MSXML lets it pass.
class ComStreamView final : public IStream {
public:
    static ComRef<ComStreamView> Create(Stream& stream);

    // Rethrows the first failure of the stream, if there was one.
    void RethrowFailure();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override;

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* statistics, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

private:
    explicit ComStreamView(Stream& stream);
    ~ComStreamView() = default;
    HRESULT Fail(HRESULT result) noexcept;

    LONG m_refCount { 1 };
    Stream& m_stream;
    int64_t m_origin;
    std::exception_ptr m_failure;
};

} // namespace xsdmill
