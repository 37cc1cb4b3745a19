/*
 * Declares the class descriptors through which the schema model names its node types without
 * seeing the C++ classes behind them. Each definition gives a class name, its parent descriptor
 * and a construct function, as SchemaNode.cpp shows, and IsOfClass follows the parent links. The
 * extern matters: a const at namespace scope is otherwise private to its source file, so a
 * defining file has to include this header.
 */
#pragma once

// The node classes of the schema model, as values: what a child class table or a root class
// registration names, and what a derived class names as its parent.

#include "xsdmill/xml/XMLInterfaces.h"

namespace xsdmill {

extern const NodeClass TXMLSchemaDefClass;

extern const NodeClass TXMLSchemaNodeClass;
extern const NodeClass TXMLSchemaItemClass;
// Parent of the import and include descriptors, so a test against it accepts both.
extern const NodeClass TXMLSchemaDocRefClass;
extern const NodeClass TXMLSchemaImportClass;
extern const NodeClass TXMLSchemaIncludeClass;
extern const NodeClass TXMLNotationDefClass;
// The child table in TXMLSchemaItem::AfterCreate stores this descriptor's address, which is a
// constant expression even though the object is defined elsewhere.
extern const NodeClass TXMLAnnotationClass;
extern const NodeClass TXMLAnnotationItemClass;

extern const NodeClass TXMLTypeDefClass;
extern const NodeClass TXMLSimpleTypeDefClass;
extern const NodeClass TXMLTypeRestrictionClass;
extern const NodeClass TXMLEnumerationClass;

extern const NodeClass TXMLComplexTypeDefClass;
extern const NodeClass TXMLComplexContentClass;
extern const NodeClass TXMLBaseTypeIndicatorClass;

extern const NodeClass TXMLTypedSchemaItemClass;
extern const NodeClass TXMLElementDefClass;
extern const NodeClass TXMLAttributeDefClass;
extern const NodeClass TXMLElementCompositorClass;
extern const NodeClass TXMLElementGroupClass;
extern const NodeClass TXMLAttributeGroupClass;

// Collections.
extern const NodeClass TXMLSchemaDocRefsClass;
extern const NodeClass TXMLSchemaImportsClass;
extern const NodeClass TXMLSchemaIncludesClass;
extern const NodeClass TXMLSchemaItemsClass;
extern const NodeClass TXMLSimpleTypeDefsClass;
extern const NodeClass TXMLBuiltInTypesClass;
extern const NodeClass TXMLComplexTypeDefsClass;
extern const NodeClass TXMLAttributeDefsClass;
extern const NodeClass TXMLElementDefsClass;
extern const NodeClass TXMLElementCompositorsClass;
extern const NodeClass TXMLAttributeGroupsClass;
extern const NodeClass TXMLElementGroupsClass;
extern const NodeClass TXMLAnnotationCollectionClass;
extern const NodeClass TXMLAppInfoCollectionClass;
extern const NodeClass TXMLDocumentationCollectionClass;
extern const NodeClass TXMLEnumerationCollectionClass;

} // namespace xsdmill
