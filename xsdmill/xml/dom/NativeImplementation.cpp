#include "xsdmill/xml/dom/Document.h"

#include "xsdmill/xml/dom/DocumentType.h"
#include "xsdmill/xml/dom/NameChecks.h"

namespace xsdmill::dom {

bool NativeImplementation::HasFeature(const WideString& feature, const WideString& version)
{
    return HasCoreFeature(feature, version);
}

Ref<IDOMDocumentType> NativeImplementation::CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId)
{
    CheckName(qualifiedName);
    // The type lives in a document of its own until it is inserted into another.
    Ref<Document> holder(new Document);
    auto* doctype = MakeNode<DocumentType>(*holder, holder->Names().Intern(qualifiedName));
    doctype->SetIdentifiers(publicId, systemId);
    return Ref<IDOMDocumentType>(doctype);
}

Ref<IDOMDocument> NativeImplementation::CreateDocument(const WideString&, const WideString&, IDOMDocumentType*)
{
    // As MSXML's adapter does: a new empty document, whatever the arguments.
    return Ref<IDOMDocument>(new Document);
}

} // namespace xsdmill::dom
