#pragma once

// What the MSXML vendor shows beyond the IDOM interfaces: the MSXML node behind a DOM node of
// this vendor, and the function that makes new MSXML documents.

#include "xsdmill/xml/idom/DOMInterfaces.h"
#include "xsdmill/xml/msxml/ComSupport.h"

#include <windows.h>
#include <msxml2.h>

namespace xsdmill {

// Implemented by every DOM node of the MSXML vendor.
class IMSXMLNodeSource : public virtual IInterface {
public:
    // The wrapped MSXML node, never null; the wrapper keeps its own reference.
    virtual IXMLDOMNode* MSXMLNode() = 0;
};

// Makes a new, empty MSXML document; throws on failure, and never answers an empty reference.
using TMSXMLDocumentFactory = ComRef<IXMLDOMDocument> (*)();

// A document of class DOMDocumentClassID, served in-process or by a local server. The calling
// thread must have initialised COM. Throws DOMException "Microsoft MSXML is not installed" +
// "HR: <code>" when no document results.
ComRef<IXMLDOMDocument> CreateMSXMLDocument();

// The factory every document of the vendor comes from; CreateMSXMLDocument unless replaced.
extern TMSXMLDocumentFactory DocumentFactory;

} // namespace xsdmill
