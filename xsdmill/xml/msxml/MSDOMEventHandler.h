#pragma once

// The automation object that MSXML calls when an asynchronous load changes its state.

#include "xsdmill/xml/msxml/ComSupport.h"
#include "xsdmill/xml/msxml/MSXMLDOM.h"

namespace xsdmill {

// A sink that, on any call from MSXML, reads the document's readyState and calls
// handler(sender, readyState). Failures of the handler are swallowed: the call always reports
// success. The sink does not keep the document or the sender alive: the document owns the sink,
// and the sender usually owns the document.
ComRef<IDispatch> CreateAsyncLoadSink(IXMLDOMDocument* document, IInterface* sender, AsyncLoadHandler handler);

} // namespace xsdmill
