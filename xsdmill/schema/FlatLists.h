/*
 * Declares a list of counted references and two variants that add one typed accessor each. Storage
 * and index checks stay in the base, so a typed accessor reads through Item and then queries the
 * entry for its interface.
 */
#pragma once

#include "xsdmill/schema/XMLSchemaInterfaces.h"

#include <vector>

namespace xsdmill {

// An ordered list of counted references that does not follow the tree it was filled from.
class TInterfaceList : public RefCounted, public virtual IXMLInterfaceList {
public:
    int Count() override { return static_cast<int>(m_items.size()); }
    Ref<IInterface> Item(int index) override;
    void SetItem(int index, IInterface* item) override;
    int Add(IInterface* item) override;
    void Insert(int index, IInterface* item) override;
    void Delete(int index) override;
    int Remove(IInterface* item) override;
    int IndexOf(IInterface* item) override;
    Ref<IInterface> First() override;
    Ref<IInterface> Last() override;
    void Exchange(int index1, int index2) override;
    void Clear() override { m_items.clear(); }

private:
    void CheckIndex(int index) const;

    // Each entry holds a reference of its own, so an item taken out of the tree lives on while it
    // is listed. Nothing stops the same item from being added twice.
    std::vector<Ref<IInterface>> m_items;
};

class TXMLElementDefList final : public TInterfaceList, public virtual IXMLElementDefList {
public:
    Ref<IXMLElementDef> ElementDefAt(int index) override { return Query<IXMLElementDef>(Item(index)); }
};

class TXMLAttributeDefList final : public TInterfaceList, public virtual IXMLAttributeDefList {
public:
    Ref<IXMLAttributeDecl> AttributeDefAt(int index) override { return Query<IXMLAttributeDecl>(Item(index)); }
};

} // namespace xsdmill
