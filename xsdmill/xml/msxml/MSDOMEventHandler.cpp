/*
 * Turns the ready-state callbacks of an MSXML document into calls of an AsyncLoadHandler. The
 * factory creates a reference-counted automation object and hands it out as a plain IDispatch, so
 * MSXML reaches it through Invoke, which reads the document's current state and passes it on
 * together with the sender. Document and sender are raw pointers, so both must outlive any call
 * that can still arrive.
 */
#include "xsdmill/xml/msxml/MSDOMEventHandler.h"

namespace xsdmill {

namespace {

class TMSDOMEventHandler final : public IDispatch {
public:
    TMSDOMEventHandler(IXMLDOMDocument* document, IInterface* sender, AsyncLoadHandler handler)
        : m_document(document)
        , m_sender(sender)
        , m_handler(std::move(handler))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refCount)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the object no longer exists after delete this,
        // and m_refCount could not be read for the return value.
        LONG count = InterlockedDecrement(&m_refCount);
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    // Whatever member MSXML calls, the state change is reported.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // The caller gets a valid empty variant even though no value is answered.
        if (result)
            VariantInit(result);
        try {
            LONG state = 0;
            Check(Call(m_document)->get_readyState(&state), "readyState");
            if (m_handler)
                m_handler(m_sender, static_cast<int>(state));
        } catch (...) {
            // A failing handler must not break MSXML's load.
        }
        return S_OK;
    }

private:
    ~TMSDOMEventHandler() = default;

    // Starts at one for the reference that the factory's ComRef adopts; starting at zero would let
    // the first AddRef and Release pair destroy the object.
    LONG m_refCount { 1 };
    IXMLDOMDocument* m_document;
    IInterface* m_sender;
    AsyncLoadHandler m_handler;
};

} // namespace

ComRef<IDispatch> CreateAsyncLoadSink(IXMLDOMDocument* document, IInterface* sender, AsyncLoadHandler handler)
{
    return ComRef<IDispatch>::Adopt(new TMSDOMEventHandler(document, sender, std::move(handler)));
}

} // namespace xsdmill
