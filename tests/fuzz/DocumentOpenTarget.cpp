// The document layer's open: the bytes are written to a file of the private folder, opened as
// a document, and every node of it walked through the node layer, with the prolog, the schema
// location and the document's lines read, then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/xml/XMLDocument.h"

#include <vector>

using namespace xsdmill;

namespace {

void Walk(IXMLNode* root)
{
    std::vector<Ref<IXMLNode>> pending { Ref<IXMLNode>(root) };
    while (!pending.empty()) {
        Ref<IXMLNode> node = std::move(pending.back());
        pending.pop_back();
        (void)node->QualifiedName();
        (void)node->NamespaceName();
        TNodeKind kind = node->Kind();
        if (kind == TNodeKind::Element || kind == TNodeKind::Attribute || kind == TNodeKind::Text)
            (void)node->Value();
        if (kind != TNodeKind::Element && kind != TNodeKind::Document)
            continue;
        if (kind == TNodeKind::Element) {
            auto attributes = node->AttributeList();
            for (int i = 0, count = attributes->Count(); i < count; ++i)
                pending.push_back(attributes->At(i));
        }
        auto children = node->ChildList();
        for (int i = children->Count(); i-- > 0;)
            pending.push_back(children->At(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartLibraryOnce();
    std::string file = fuzz::WriteInput("input.xml", data, size);
    fuzz::RunExpectingMessage([&] {
        auto document = TXMLDocument::Create();
        document->LoadFile(WideFromUtf8(file));
        (void)document->PrologEncoding();
        (void)document->PrologVersion();
        (void)document->PrologStandalone();
        (void)document->SchemaLocation();
        Walk(document->DocNode().get());
        (void)document->XML().Count();
        WideString text;
        document->SaveText(text);
    });
    return 0;
}
