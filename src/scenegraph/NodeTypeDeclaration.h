#pragma once
// A node type declared once, beside its run-time class: a struct after the
// class and its parameter table, derived from NodeTypeDeclaration, giving
//   kIdentity  the catalogue facts (class GUID, name, description, group,
//              colour, document class name);
//   kRows      the property rows over the run-time class (PropertyRow.h),
//              each default written in the parameter table it drives, or
//              in the row where no parameter stands behind it;
// and the facts the family's document side reads (a post effect's
// shared-property shape, a default blend mode, ...). The document side
// makes the node type from it with one generic adapter (fwdfx's
// DeclaredNodeType.h), and the catalogue's row and the family's creator
// list are taken from the same struct, so that its GUID is written once.

#include "scenegraph/PropertyRow.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

// A node type's row of the catalogue.
struct NodeTypeIdentity {
    const char* m_classId;
    const char* m_name;
    const char* m_description;
    const char* m_group;
    int32_t m_colour;
    const char* m_className;
};

// Which nodes a new node of the type names after it (a declaration's
// kNaming): none (the factory names it), the document node, or that and its
// run-time node.
enum class NodeTypeNaming { kNone, kDocumentNode, kBoth };

template <class N>
struct NodeTypeDeclaration {
    using Runtime = N;
    using Row = PropertyRow<N>;
};

} // namespace Tessarine::Scenegraph
