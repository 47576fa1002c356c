#pragma once
// A field node type declared by its tables (see NodeTypeOf): the new node
// and its run-time node take the type's name, and the document's "Shader"
// (the Keeps row on FieldShaderOwner::m_shader) replaces the run-time
// node's effect on apply.

#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct FieldShaderOwner {
    FXBase::Resource* m_shader = nullptr;
};

template <class Self, class Base, class Runtime>
class FieldTypeOf : public NodeTypeOf<Self, Base, Runtime, FieldShaderOwner> {
public:
    using Row = FXBase::PropertyRow<Runtime, FieldShaderOwner>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    // The "Shader" row every such type ends its group with.
    static constexpr Row ShaderRow(const char* group)
    {
        return Row{group, "Shader", "0"}.Keeps(&FieldShaderOwner::m_shader).Accepts(kShaderResourceTypes);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Base::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node, this->ApplyTypeId());
        node.m_shaderInUse = ShaderResource::GetShaderOf(this->m_shader);
    }
};

} // namespace Tessarine::FwdFX
