#include "DocumentApplication.h"

#include "ComRef.h"
#include "FailureReport.h"
#include "NavHookIds.h"

#include <ole2.h>

namespace navhook {

namespace {

DocumentObjectCreator g_creatorForTesting = nullptr;

HRESULT CreateInLocalServer(IUnknown** object)
{
    return CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(object));
}

[[noreturn]] void Fail(HRESULT code, ComRef<IErrorInfo> errorInfo = { })
{
    throw HandOverFailure { code, std::move(errorInfo) };
}

ComRef<IDocumentApplication> CreateDocumentObject()
{
    ComRef<IUnknown> object;
    DocumentObjectCreator create = g_creatorForTesting ? g_creatorForTesting : CreateInLocalServer;
    if (HRESULT code = create(object.put()); FAILED(code))
        Fail(code);
    if (!object)
        Fail(E_POINTER);
    if (HRESULT code = OleRun(object.get()); FAILED(code))
        Fail(code);
    // An object without the document interface is reported as a missing interface pointer; a
    // query that fails for another reason (the server's process gone, say) keeps its code.
    ComRef<IDocumentApplication> document;
    if (HRESULT code = object.queryInto(kDocumentInterfaceId, document); FAILED(code) && code != E_NOINTERFACE)
        Fail(code);
    if (!document)
        Fail(E_POINTER);
    return document;
}

// A failing call: its error object goes with it when the document object says it supplies
// error information for the document interface.
void CheckCall(IDocumentApplication* document, HRESULT code)
{
    if (SUCCEEDED(code))
        return;
    ComRef<IErrorInfo> errorInfo;
    ComRef<ISupportErrorInfo> support;
    if (SUCCEEDED(document->QueryInterface(IID_ISupportErrorInfo, support.putVoid())) && support
        && support->InterfaceSupportsErrorInfo(kDocumentInterfaceId) == S_OK) {
        if (GetErrorInfo(0, errorInfo.put()) != S_OK)
            errorInfo.reset();
    }
    Fail(code, std::move(errorInfo));
}

class OwnedBstr {
public:
    explicit OwnedBstr(std::wstring_view text)
        : m_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
        if (!m_bstr)
            Fail(E_OUTOFMEMORY);
    }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(m_bstr); }
    BSTR get() const { return m_bstr; }

private:
    BSTR m_bstr;
};

} // namespace

void SetDocumentObjectCreatorForTesting(DocumentObjectCreator creator)
{
    g_creatorForTesting = creator;
}

void HandOverToDocumentApplication(const NavigationTarget& target)
{
    // An error object left on the thread by someone else must not be reported as ours.
    SetErrorInfo(0, nullptr);

    ComRef<IDocumentApplication> document = CreateDocumentObject();
    CheckCall(document.get(), document->Method4());
    OwnedBstr address(target.address);
    if (target.kind == NavigationTargetKind::Deploy)
        CheckCall(document.get(), document->Method3(address.get()));
    else
        CheckCall(document.get(), document->Method1(address.get()));
}

} // namespace navhook
