// The document adapter: creation, parse errors, persistence and parse options; and the
// implementation object that makes documents.

#include "xsdmill/xml/msxml/MSDOMWrappers.h"

#include "xsdmill/xml/msxml/ComStreamView.h"
#include "xsdmill/xml/msxml/MSDOMEventHandler.h"

namespace xsdmill {

TMSDOMImplementation::TMSDOMImplementation(IXMLDOMImplementation* implementation)
    : m_implementation(implementation)
{
}

bool TMSDOMImplementation::HasFeature(const WideString& feature, const WideString& version)
{
    // A local copy: when the member is empty, the object fetched below serves this call only and
    // the member stays empty. Each such call therefore creates a document just to ask it.
    ComRef<IXMLDOMImplementation> implementation = m_implementation;
    if (!implementation) {
        ComRef<IXMLDOMDocument> document = DocumentFactory();
        Check(Call(document)->get_implementation(implementation.Out()), "implementation");
        if (!implementation)
            throw EInterfaceNotSupported();
    }
    VARIANT_BOOL result = VARIANT_FALSE;
    Check(Call(implementation)->hasFeature(Bstr(feature), Bstr(version), &result), "hasFeature");
    // Compared with VARIANT_FALSE because COM's true is -1, not 1; any other value counts as true.
    return result != VARIANT_FALSE;
}

Ref<IDOMDocumentType> TMSDOMImplementation::CreateDocumentType(const WideString&, const WideString&, const WideString&)
{
    // NotSupported has to leave by an exception, since no value is returned after it. The same
    // holds for the other unsupported members below.
    NotSupported(u"createDocumentType");
}

// MSXML makes no document with a root or a doctype: the arguments are ignored and the document
// is empty.
Ref<IDOMDocument> TMSDOMImplementation::CreateDocument(const WideString&, const WideString&, IDOMDocumentType*)
{
    ComRef<IXMLDOMDocument> document = DocumentFactory();
    // The wrapper's constructor takes a plain node and queries the document interface from it
    // again, so the cast to the base loses nothing.
    return Ref<IDOMDocument>(MakeRef<TMSDOMDocument>(static_cast<IXMLDOMNode*>(document.get())));
}

// The base is initialized first and holds the node that NodeAs queries for the document interface.
// Both references lead to the same COM object.
TMSDOMDocument::TMSDOMDocument(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_document(NodeAs<IXMLDOMDocument>(IID_IXMLDOMDocument))
{
}

Ref<IDOMDocumentType> TMSDOMDocument::Doctype()
{
    ComRef<IXMLDOMDocumentType> doctype;
    Check(Call(m_document)->get_doctype(doctype.Out()), "doctype");
    return WrapMSXMLNodeAs<IDOMDocumentType>(doctype.get());
}

Ref<IDOMImplementation> TMSDOMDocument::Implementation()
{
    ComRef<IXMLDOMImplementation> implementation;
    Check(Call(m_document)->get_implementation(implementation.Out()), "implementation");
    // A missing implementation is answered as null here, whereas HasFeature raises
    // EInterfaceNotSupported for it.
    if (!implementation)
        return nullptr;
    return Ref<IDOMImplementation>(MakeRef<TMSDOMImplementation>(implementation.get()));
}

Ref<IDOMElement> TMSDOMDocument::DocumentElement()
{
    ComRef<IXMLDOMElement> element;
    Check(Call(m_document)->get_documentElement(element.Out()), "documentElement");
    return WrapMSXMLNodeAs<IDOMElement>(element.get());
}

void TMSDOMDocument::SetDocumentElement(IDOMElement* element)
{
    // MSXML can only link its own nodes, so the wrapper is first turned back into the MSXML
    // element behind it.
    auto msxmlElement = MSXMLNodeOfAs<IXMLDOMElement>(element, IID_IXMLDOMElement);
    Check(Call(m_document)->putref_documentElement(msxmlElement.get()), "documentElement");
}

Ref<IDOMElement> TMSDOMDocument::CreateElement(const WideString& tagName)
{
    ComRef<IXMLDOMElement> element;
    // The factory methods share this shape: a local ComRef receives the new node, Check raises a
    // failure under the member's name, and the node is wrapped. The temporary Bstr lives until the
    // end of the statement and so outlasts the call. The new node belongs to the document but is
    // not in its tree until it is inserted.
    Check(Call(m_document)->createElement(Bstr(tagName), element.Out()), "createElement");
    return WrapMSXMLNodeAs<IDOMElement>(element.get());
}

Ref<IDOMDocumentFragment> TMSDOMDocument::CreateDocumentFragment()
{
    ComRef<IXMLDOMDocumentFragment> fragment;
    Check(Call(m_document)->createDocumentFragment(fragment.Out()), "createDocumentFragment");
    return WrapMSXMLNodeAs<IDOMDocumentFragment>(fragment.get());
}

Ref<IDOMText> TMSDOMDocument::CreateTextNode(const WideString& data)
{
    ComRef<IXMLDOMText> text;
    Check(Call(m_document)->createTextNode(Bstr(data), text.Out()), "createTextNode");
    return WrapMSXMLNodeAs<IDOMText>(text.get());
}

Ref<IDOMComment> TMSDOMDocument::CreateComment(const WideString& data)
{
    ComRef<IXMLDOMComment> comment;
    Check(Call(m_document)->createComment(Bstr(data), comment.Out()), "createComment");
    return WrapMSXMLNodeAs<IDOMComment>(comment.get());
}

Ref<IDOMCDATASection> TMSDOMDocument::CreateCDATASection(const WideString& data)
{
    ComRef<IXMLDOMCDATASection> section;
    Check(Call(m_document)->createCDATASection(Bstr(data), section.Out()), "createCDATASection");
    return WrapMSXMLNodeAs<IDOMCDATASection>(section.get());
}

Ref<IDOMProcessingInstruction> TMSDOMDocument::CreateProcessingInstruction(const WideString& target, const WideString& data)
{
    ComRef<IXMLDOMProcessingInstruction> instruction;
    Check(Call(m_document)->createProcessingInstruction(Bstr(target), Bstr(data), instruction.Out()), "createProcessingInstruction");
    return WrapMSXMLNodeAs<IDOMProcessingInstruction>(instruction.get());
}

Ref<IDOMAttr> TMSDOMDocument::CreateAttribute(const WideString& name)
{
    ComRef<IXMLDOMAttribute> attribute;
    Check(Call(m_document)->createAttribute(Bstr(name), attribute.Out()), "createAttribute");
    return WrapMSXMLNodeAs<IDOMAttr>(attribute.get());
}

Ref<IDOMEntityReference> TMSDOMDocument::CreateEntityReference(const WideString& name)
{
    ComRef<IXMLDOMEntityReference> reference;
    Check(Call(m_document)->createEntityReference(Bstr(name), reference.Out()), "createEntityReference");
    return WrapMSXMLNodeAs<IDOMEntityReference>(reference.get());
}

Ref<IDOMNodeList> TMSDOMDocument::GetElementsByTagName(const WideString& tagName)
{
    ComRef<IXMLDOMNodeList> list;
    Check(Call(m_document)->getElementsByTagName(Bstr(tagName), list.Out()), "getElementsByTagName");
    return WrapMSXMLNodeList(list.get());
}

Ref<IDOMNode> TMSDOMDocument::ImportNode(IDOMNode*, bool)
{
    NotSupported(u"importNode");
}

// MSXML's createNode takes the node type as an integer variant, and the namespace after the name.
ComRef<IXMLDOMNode> TMSDOMDocument::CreateNamespacedNode(long type, WideStringView qualifiedName, WideStringView namespaceURI)
{
    ComRef<IXMLDOMNode> node;
    // The conversions are temporaries that are freed when the statement ends, after createNode has
    // returned.
    Check(Call(m_document)->createNode(ComVariant::FromInteger(type).get(), Bstr(qualifiedName), Bstr(namespaceURI), node.Out()), "createNode");
    return node;
}

Ref<IDOMElement> TMSDOMDocument::CreateElementNS(WideStringView namespaceURI, WideStringView qualifiedName)
{
    // Mind the swapped order: the DOM method takes the namespace first, the helper the name first.
    // Both are plain texts, so the compiler would not notice a mix-up. The ComRef returned lives
    // until the wrapper has been made from its raw pointer.
    return WrapMSXMLNodeAs<IDOMElement>(CreateNamespacedNode(NODE_ELEMENT, qualifiedName, namespaceURI).get());
}

Ref<IDOMAttr> TMSDOMDocument::CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName)
{
    return WrapMSXMLNodeAs<IDOMAttr>(CreateNamespacedNode(NODE_ATTRIBUTE, qualifiedName, namespaceURI).get());
}

Ref<IDOMNodeList> TMSDOMDocument::GetElementsByTagNameNS(const WideString&, const WideString&)
{
    NotSupported(u"getElementsByTagNameNS");
}

Ref<IDOMElement> TMSDOMDocument::GetElementById(const WideString&)
{
    NotSupported(u"getElementById");
}

// Fetches the object anew for each of the accessors below, so they report on the document's
// current state and not on an earlier load. A null object becomes an exception here, so they can
// use the result without a test.
ComRef<IXMLDOMParseError> TMSDOMDocument::ParseErrorObject()
{
    ComRef<IXMLDOMParseError> error;
    Check(Call(m_document)->get_parseError(error.Out()), "parseError");
    if (!error)
        throw EInterfaceNotSupported();
    return error;
}

int TMSDOMDocument::ErrorCode()
{
    LONG code = 0;
    // Call returns a raw pointer from the temporary ComRef. It is valid only until the end of this
    // statement, so fetching the error object and using it must stay together.
    Check(Call(ParseErrorObject())->get_errorCode(&code), "errorCode");
    return static_cast<int>(code);
}

WideString TMSDOMDocument::Url()
{
    BstrResult url;
    Check(Call(ParseErrorObject())->get_url(url.Out()), "url");
    return url.Text();
}

WideString TMSDOMDocument::Reason()
{
    BstrResult reason;
    Check(Call(ParseErrorObject())->get_reason(reason.Out()), "reason");
    return reason.Text();
}

WideString TMSDOMDocument::SrcText()
{
    BstrResult text;
    Check(Call(ParseErrorObject())->get_srcText(text.Out()), "srcText");
    return text.Text();
}

int TMSDOMDocument::Line()
{
    LONG line = 0;
    Check(Call(ParseErrorObject())->get_line(&line), "line");
    return static_cast<int>(line);
}

int TMSDOMDocument::LinePos()
{
    LONG position = 0;
    Check(Call(ParseErrorObject())->get_linepos(&position), "linepos");
    return static_cast<int>(position);
}

int TMSDOMDocument::FilePos()
{
    LONG position = 0;
    Check(Call(ParseErrorObject())->get_filepos(&position), "filepos");
    return static_cast<int>(position);
}

int TMSDOMDocument::AsyncLoadState()
{
    LONG state = 0;
    // MSXML's number is passed on as it is. It is read without waiting, so a caller that polls has
    // to ask again.
    Check(Call(m_document)->get_readyState(&state), "readyState");
    return static_cast<int>(state);
}

// A load answers MSXML's success flag; a document that does not parse is no failure of the call.
// Wine's MSXML fails the load of a malformed or empty stream with E_FAIL while it fills in the
// parse error, so a failed call that left a parse error behind answers false as well.
bool TMSDOMDocument::LoadAnswer(HRESULT result, VARIANT_BOOL loaded, const char* member)
{
    // MSXML can answer S_FALSE, a success code, for a text that does not parse; the flag then
    // decides and the answer is false.
    if (SUCCEEDED(result))
        return loaded != VARIANT_FALSE;
    // Taken first: reading the parse error may replace the thread's error information.
    EOleError failure = OleErrorOf(result, member);
    // E_FAIL with a nonzero parse error code gives false, and the caller can read the details from
    // the accessors above. E_FAIL with code 0 raises the failure kept before.
    if (HasParseError())
        return false;
    throw failure;
}

bool TMSDOMDocument::HasParseError()
{
    ComRef<IXMLDOMParseError> error;
    LONG code = 0;
    // Uses neither Check nor Call, because it runs while another failure is being handled: if the
    // parse error cannot be read, the answer is false and LoadAnswer raises the first failure. The
    // order of the conditions matters, as the object must exist before its code is read, and the
    // code counts only after a successful read.
    return SUCCEEDED(m_document->get_parseError(error.Out())) && error && SUCCEEDED(error->get_errorCode(&code)) && code != 0;
}

bool TMSDOMDocument::Load(const Variant& source)
{
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The result goes to LoadAnswer and not to Check, which would raise an exception even for a
    // document that merely does not parse. A text source travels as a BSTR, which MSXML takes as
    // the location of the document, not as its content; LoadXml takes the content.
    HRESULT result = Call(m_document)->load(ComVariant::FromValue(source).get(), &loaded);
    return LoadAnswer(result, loaded, "load");
}

// A failure of the caller's stream is the caller's failure, not a parse error: it is raised
// even when MSXML reports the load or save as done.
bool TMSDOMDocument::LoadFromStream(Stream& stream)
{
    // The view starts at the stream's current position, so anything before it is not part of the
    // document. Our own reference keeps the view alive after MSXML has let go of it, so its
    // failure can still be collected.
    auto view = ComStreamView::Create(stream);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT result = Call(m_document)->load(ComVariant::FromUnknown(view.get()).get(), &loaded);
    // Has to come before LoadAnswer. A read that broke off halfway can look like a malformed
    // document, and the caller would get false or an EOleError in place of the stream's own
    // exception.
    view->RethrowFailure();
    return LoadAnswer(result, loaded, "load");
}

bool TMSDOMDocument::LoadXml(const WideString& text)
{
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The text is parsed directly, with no stream of ours involved, so there is no kept failure to
    // collect first.
    HRESULT result = Call(m_document)->loadXML(Bstr(text), &loaded);
    return LoadAnswer(result, loaded, "loadXML");
}

void TMSDOMDocument::Save(const Variant& destination)
{
    Check(Call(m_document)->save(ComVariant::FromValue(destination).get()), "save");
}

void TMSDOMDocument::SaveToStream(Stream& stream)
{
    auto view = ComStreamView::Create(stream);
    HRESULT result = Call(m_document)->save(ComVariant::FromUnknown(view.get()).get());
    // As in loading, the stream's own exception goes first. The Check after it raises what MSXML
    // itself refused while the stream was in order.
    view->RethrowFailure();
    Check(result, "save");
}

void TMSDOMDocument::SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler)
{
    // An empty handler removes the one that was set before.
    if (!handler) {
        HRESULT result = Call(m_document)->put_onreadystatechange(ComVariant::Null().get());
        // Wine's MSXML takes only an automation object here; an empty one clears the sink as well.
        if (result == DISP_E_TYPEMISMATCH)
            result = Call(m_document)->put_onreadystatechange(ComVariant::FromDispatch(nullptr, true).get());
        Check(result, "onreadystatechange");
        return;
    }
    // The handler is moved into the sink and must not be used here afterwards. The sink is given
    // the document and the sender to work with.
    auto sink = CreateAsyncLoadSink(m_document.get(), sender, std::move(handler));
    // Our references to the sink end with this method; from then on the one that MSXML takes keeps
    // it alive.
    Check(Call(m_document)->put_onreadystatechange(ComVariant::FromDispatch(sink.get()).get()), "onreadystatechange");
}

bool TMSDOMDocument::Async()
{
    VARIANT_BOOL value = VARIANT_FALSE;
    Check(Call(m_document)->get_async(&value), "async");
    return value != VARIANT_FALSE;
}

bool TMSDOMDocument::PreserveWhiteSpace()
{
    VARIANT_BOOL value = VARIANT_FALSE;
    Check(Call(m_document)->get_preserveWhiteSpace(&value), "preserveWhiteSpace");
    return value != VARIANT_FALSE;
}

bool TMSDOMDocument::ResolveExternals()
{
    VARIANT_BOOL value = VARIANT_FALSE;
    Check(Call(m_document)->get_resolveExternals(&value), "resolveExternals");
    return value != VARIANT_FALSE;
}

bool TMSDOMDocument::Validate()
{
    VARIANT_BOOL value = VARIANT_FALSE;
    // This option has a different name in MSXML: validateOnParse, which acts while a document is
    // parsed.
    Check(Call(m_document)->get_validateOnParse(&value), "validateOnParse");
    return value != VARIANT_FALSE;
}

void TMSDOMDocument::SetAsync(bool value)
{
    // With true, a load may return before the document is complete. The caller then has to wait
    // for the handler or watch AsyncLoadState before using the tree.
    Check(Call(m_document)->put_async(ToVariantBool(value)), "async");
}

void TMSDOMDocument::SetPreserveWhiteSpace(bool value)
{
    // Works on the parsing of white space, so it has to be set before the load it is meant for.
    Check(Call(m_document)->put_preserveWhiteSpace(ToVariantBool(value)), "preserveWhiteSpace");
}

void TMSDOMDocument::SetResolveExternals(bool value)
{
    // Set before loading as well, since external parts are fetched during the parse.
    Check(Call(m_document)->put_resolveExternals(ToVariantBool(value)), "resolveExternals");
}

void TMSDOMDocument::SetValidate(bool value)
{
    // Takes effect at the next load; a document already in memory is not checked by setting it.
    Check(Call(m_document)->put_validateOnParse(ToVariantBool(value)), "validateOnParse");
}

} // namespace xsdmill
