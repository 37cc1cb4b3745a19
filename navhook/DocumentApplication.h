// The Velmor document application's automation object, as far as NavHook uses it, and the
// hand-over of one address to it.
#pragma once

#include "NavigationTarget.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace navhook {

// The document interface (kDocumentInterfaceId). The application's methods are known only by
// their place in the method table after IUnknown's three.
struct IDocumentApplication : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Method1(BSTR address) = 0; // open a registered document
    virtual HRESULT STDMETHODCALLTYPE Method2() = 0;             // never called
    virtual HRESULT STDMETHODCALLTYPE Method3(BSTR address) = 0; // open a "deploy" target
    virtual HRESULT STDMETHODCALLTYPE Method4() = 0;             // called first, on every object
};

// Creates a new document object, one per hand-over. In the product this is the application's
// local server; tests put an object of their own process in its place, since error objects do not
// travel between processes under every COM implementation.
using DocumentObjectCreator = HRESULT (*)(IUnknown** object);
void SetDocumentObjectCreatorForTesting(DocumentObjectCreator creator);

// Hands `target` (a deploy or document target) to a new document object: method 4, then method 3
// for a deploy target or method 1 for a document target. A failing step throws HandOverFailure.
void HandOverToDocumentApplication(const NavigationTarget& target);

} // namespace navhook
