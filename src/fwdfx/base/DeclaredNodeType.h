#pragma once
// The document side of a node type declared beside its run-time class
// (scenegraph/NodeTypeDeclaration.h): the node type is the family's layer
// over NodeTypeOf (PostFxTypeOf, ...) with the declaration as its facts, so
// that the declaration's rows are registered, applied and described by the
// family's base, and its catalogue row names it. Family: the layer template,
// taking the type and its run-time class (the values it keeps by default:
// none). A family
// lists such a type in its creator list with DeclaredClass, which takes the
// class name from the declaration; a type with document behaviour of its
// own (answers, resources it keeps, an apply step of its own) stays a class
// of its family instead.

#include "fwdfx/base/NodeTypeRegistry.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::FwdFX {

template <class Decl, template <class Self, class Runtime, class...> class Family>
class DeclaredNodeType final : public Family<DeclaredNodeType<Decl, Family>, typename Decl::Runtime>, public Decl {
public:
    static constexpr const char* kClassId = Decl::kIdentity.m_classId;
};

// The creator-list row of a declared type.
template <class Type>
constexpr BuiltClass DeclaredClass()
{
    return {Type::kIdentity.m_className, &CreateNodeOf<Type>};
}

} // namespace Tessarine::FwdFX
