#include "xsdmill/translators/xsd99/Schema1999Document.h"

#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchemaDoc.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLNode.h"

namespace xsdmill {

namespace {

class TXMLSchemaDoc99 final : public TXMLSchemaDoc {
public:
    using TXMLSchemaDoc::TXMLSchemaDoc;

    const NodeClass* ClassForNode(IDOMNode* node) override
    {
        return NodeMatchesName(node, u"complexType", XMLSchema1999NamespaceURI) ? &TXMLComplexTypeDef99Class : nullptr;
    }

protected:
    // Whatever the root is, the translator finds out when it asks for the schema definition.
    void VerifySchemaRoot() override { }

    // A document made with a file name loads while it is constructed; with translation on, the
    // registry would hand this very file to the 1999 translator again.
    void LoadContent() override
    {
        SetTranslationEnabled(false);
        TXMLSchemaDoc::LoadContent();
    }
};

// A complex type of the model whose child classes are those of the 1999 format. The object is
// the model's own complex type; only its class and its child class table differ.
Ref<TXMLNode> CreateComplexTypeDef99(const NodeCreation& creation)
{
    NodeCreation ownClass = creation;
    ownClass.nodeClass = &TXMLComplexTypeDef99Class;
    Ref<TXMLNode> type = TXMLComplexTypeDefClass.Create(ownClass);
    type->RegisterChildNodeClass(u"complexContent", nullptr);
    type->RegisterChildNodeClass(u"simpleContent", nullptr);
    type->RegisterChildNodeClass(u"element", &TXMLElementDefClass);
    return type;
}

} // namespace

const NodeClass TXMLComplexTypeDef99Class { "TXMLComplexTypeDef99", &TXMLComplexTypeDefClass, &CreateComplexTypeDef99 };

Ref<IXMLSchemaDocument> Open1999SchemaDocument(const WideString& fileName)
{
    return MakeDocument<TXMLSchemaDoc99>(fileName);
}

} // namespace xsdmill
