#include "xsdmill/translators/xsd99/Schema1999Document.h"

#include "xsdmill/schema/ComplexTypeDef.h"
#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchemaDoc.h"
#include "xsdmill/xml/NodeNames.h"

namespace xsdmill {

namespace {

// The complex type of a 1999 schema: the model's complex type, whose element children are
// element definitions and which has no derivation wrappers.
class TXMLComplexTypeDef99 final : public TXMLComplexTypeDef {
public:
    using TXMLComplexTypeDef::TXMLComplexTypeDef;

    void AfterCreate() override
    {
        TXMLComplexTypeDef::AfterCreate();
        RegisterChildNodeClass(u"complexContent", nullptr);
        RegisterChildNodeClass(u"simpleContent", nullptr);
        RegisterChildNodeClass(u"element", &TXMLElementDefClass);
    }
};

const NodeClass TXMLComplexTypeDef99Class { "TXMLComplexTypeDef99", &TXMLComplexTypeDefClass, &NodeClass::Construct<TXMLComplexTypeDef99> };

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

} // namespace

Ref<IXMLSchemaDocument> Open1999SchemaDocument(const WideString& fileName)
{
    return MakeDocument<TXMLSchemaDoc99>(fileName);
}

} // namespace xsdmill
