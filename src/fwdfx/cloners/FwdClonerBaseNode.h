#pragma once
// The base of the cloner node types ("Cloner", "Random Cloner", "Clone To
// Mesh" and the others of group "Cloning"): a transform of its own (from
// FwdBaseNode), the cloning colour and the entries of the "Node Spawn
// Mode" drop-down their rows share. The derived type (ClonerTypeOf) embeds
// its run-time cloner and binds it; its properties' "Effectors" links reach
// the run-time node's input of the same name.

#include "fwd/cloners/ClonerBaseNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The entries of "Node Spawn Mode".
using Fwd::kSpawnModes;

class FwdClonerBaseNode : public FwdBaseNode {
public:
    static constexpr int32_t kClonerColour = 0x7DAA78;

    // Unlike FwdBaseNode, the node is named with the display name.
    explicit FwdClonerBaseNode(const char* displayName);
    ~FwdClonerBaseNode() override;
};

// What a cloner type with a "Shader" row keeps for its own apply step:
// the resource whose effect reaches the run-time cloner.
struct ClonerShaderValues {
    FXBase::Resource* m_shader = nullptr;
};

// The "Shader" row of such a type (Row: its rows' type).
template <class Row>
constexpr Row ClonerShaderRow(const char* group)
{
    return Row{group, "Shader", "0"}.Keeps(&ClonerShaderValues::m_shader).Accepts(kShaderResourceTypes);
}
// A declaration's rows as the rows of a cloner type keeping values in Owned
// (ClonerShaderValues or a class of it): its "Shader" (a resource row)
// kept in m_shader, the others as declared.
template <class Runtime, class Owned, size_t K>
constexpr KeptRowTable<Runtime, Owned, K> KeepClonerShader(const Scenegraph::PropertyRow<Runtime> (&rows)[K])
{
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    return KeepDeclaredRows<Runtime, Owned>(rows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
        if (d.m_kind != FXBase::kRowResource || std::string_view(d.m_name) != "Shader") return false;
        row = ClonerShaderRow<Row>(d.m_group);
        return true;
    });
}

// A cloner node type declared by its catalogue row and rows (see
// NodeTypeOf) on a base that takes the type's name (the cloning colour and
// the node's name for FwdClonerBaseNode); its run-time cloner is
// GetClonerNode.
template <class Self, class Runtime, class Owned = FXBase::NoOwner, class Base = FwdClonerBaseNode>
class ClonerTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    Runtime& GetClonerNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
