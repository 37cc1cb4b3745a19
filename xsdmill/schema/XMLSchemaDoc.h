#pragma once

#include "xsdmill/schema/XMLSchemaInterfaces.h"
#include "xsdmill/xml/XMLDocument.h"

namespace xsdmill {

// A document whose root is a schema definition. Loading and saving consult the translator
// registry while TranslationEnabled is set: a file a registered importer accepts is translated
// into a fresh schema instead of being parsed, and a save goes to an exporter that accepts the
// target. Create one with MakeDocument<TXMLSchemaDoc>(file name).
class TXMLSchemaDoc : public TXMLDocument, public IXMLSchemaDocument {
public:
    explicit TXMLSchemaDoc(const WideString& fileName = {}, DocumentOwner* owner = nullptr);

    // Opens the document when it has a file name, then indents what is inserted.
    void AfterConstruction() override;

    Ref<IXMLSchemaDef> SchemaDefinition() override;
    bool ImportedOnLoad() override { return m_importedOnLoad; }

    bool TranslationEnabled() const { return m_translationEnabled; }
    void SetTranslationEnabled(bool enabled) { m_translationEnabled = enabled; }

    void SaveFile(const WideString& fileName = {}) override;

    // The document layer derives its document from IXMLDocument directly rather than
    // virtually, so this class holds that interface twice: once through TXMLDocument and once
    // through IXMLSchemaDocument. Each operation is overridden here once, which serves both.
    // Reach IXMLDocument through IXMLSchemaDocument, never through IInterface.
    void AddRef() override { TXMLDocument::AddRef(); }
    void Release() override { TXMLDocument::Release(); }
    bool Active() override { return TXMLDocument::Active(); }
    int LoadState() override { return TXMLDocument::LoadState(); }
    Ref<IXMLNodeList> TopLevelNodes() override { return TXMLDocument::TopLevelNodes(); }
    Ref<IXMLNode> RootElement() override { return TXMLDocument::RootElement(); }
    Ref<IXMLNode> DocNode() override { return TXMLDocument::DocNode(); }
    Ref<IDOMDocument> UnderlyingDocument() override { return TXMLDocument::UnderlyingDocument(); }
    WideString PrologEncoding() override { return TXMLDocument::PrologEncoding(); }
    WideString FileName() override { return TXMLDocument::FileName(); }
    bool IsModified() override { return TXMLDocument::IsModified(); }
    WideString NodeIndentStr() override { return TXMLDocument::NodeIndentStr(); }
    TXMLDocOptions Options() override { return TXMLDocument::Options(); }
    TParseOptions ParseOptions() override { return TXMLDocument::ParseOptions(); }
    WideString SchemaLocation() override { return TXMLDocument::SchemaLocation(); }
    WideString PrologStandalone() override { return TXMLDocument::PrologStandalone(); }
    WideString PrologVersion() override { return TXMLDocument::PrologVersion(); }
    XMLLines& XML() override { return TXMLDocument::XML(); }
    void SetActive(bool active) override { TXMLDocument::SetActive(active); }
    void SetRootElement(IXMLNode* node) override { TXMLDocument::SetRootElement(node); }
    void SetUnderlyingDocument(IDOMDocument* document) override { TXMLDocument::SetUnderlyingDocument(document); }
    void SetPrologEncoding(const Variant& encoding) override { TXMLDocument::SetPrologEncoding(encoding); }
    void SetFileName(const WideString& fileName) override { TXMLDocument::SetFileName(fileName); }
    void SetNodeIndentStr(const WideString& indent) override { TXMLDocument::SetNodeIndentStr(indent); }
    void SetOptions(TXMLDocOptions options) override { TXMLDocument::SetOptions(options); }
    void SetParseOptions(TParseOptions options) override { TXMLDocument::SetParseOptions(options); }
    void SetPrologStandalone(const WideString& standalone) override { TXMLDocument::SetPrologStandalone(standalone); }
    void SetPrologVersion(const WideString& version) override { TXMLDocument::SetPrologVersion(version); }
    void SetXML(std::vector<NarrowString> lines) override { TXMLDocument::SetXML(std::move(lines)); }
    Ref<IXMLNode> AppendElement(const WideString& tag) override { return TXMLDocument::AppendElement(tag); }
    Ref<IXMLNode> AppendElementNS(const WideString& tag, const WideString& namespaceURI) override { return TXMLDocument::AppendElementNS(tag, namespaceURI); }
    Ref<IXMLNode> NewElement(const WideString& tag, const WideString& namespaceURI = {}) override { return TXMLDocument::NewElement(tag, namespaceURI); }
    Ref<IXMLNode> NewNode(const WideString& nameOrData, TNodeKind kind, const WideString& extra = {}) override { return TXMLDocument::NewNode(nameOrData, kind, extra); }
    WideString NextPrefix(IXMLNode* node) override { return TXMLDocument::NextPrefix(node); }
    Ref<IXMLNode> BindRootElement(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override { return TXMLDocument::BindRootElement(tag, nodeClass, namespaceURI); }
    bool IsEmpty() override { return TXMLDocument::IsEmpty(); }
    void LoadFile(const WideString& fileName = {}) override { TXMLDocument::LoadFile(fileName); }
    void LoadStream(Stream& stream, int encodingKind = 0) override { TXMLDocument::LoadStream(stream, encodingKind); }
    void LoadText(const NarrowString& text) override { TXMLDocument::LoadText(text); }
    void LoadText(const WideString& text) override { TXMLDocument::LoadText(text); }
    void Reload() override { TXMLDocument::Reload(); }
    void RegisterRootClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override { TXMLDocument::RegisterRootClass(tag, nodeClass, namespaceURI); }
    void DropNodeCache() override { TXMLDocument::DropNodeCache(); }
    void SaveStream(Stream& stream) override { TXMLDocument::SaveStream(stream); }
    void SaveText(WideString& text) override { TXMLDocument::SaveText(text); }
    void SaveText(NarrowString& text) override { TXMLDocument::SaveText(text); }
    void SetOnAsyncLoad(AsyncLoadHandler handler) override { TXMLDocument::SetOnAsyncLoad(std::move(handler)); }

protected:
    // Fails the load with ESchemaParse unless the root is a schema definition.
    virtual void VerifySchemaRoot();
    // An XML declaration of version 1.0 and an "xs:schema" root when there is none.
    virtual void InitEmptySchema();

    void LoadContent() override;
    void FireAfterOpen() override;

private:
    bool m_importedOnLoad { false };
    bool m_translationEnabled { true };
};

} // namespace xsdmill
