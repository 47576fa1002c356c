#pragma once
// "Clone To Volume": the node type of the volume cloner. Its grid size,
// stiffness and scale values are bound to the embedded run-time node's
// envelopes; its switches and shader are copied. It has a source while a
// linked source object is enabled and time-dependent. Declared beside its
// run-time class, as "Clone To Procedurals" is, with the layer below.

#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::Fwd {
class BaseShader;
}

namespace Tessarine::FwdFX {

class FwdVoxelClonerBase : public FwdClonerBaseNode {
public:
    using FwdClonerBaseNode::FwdClonerBaseNode;

protected:
    // The effect of a shader resource, none without one.
    static Fwd::BaseShader* ShaderEffectOf(FXBase::Resource* shader);
};

// The layer of the voxel cloner types declared beside their run-time
// classes (their kVoxelClonerRows, fwd/cloners/VoxelClonerDeclaration.h):
// both nodes named after the type, the "Shader" kept here, the apply step
// handing its effect to the run-time cloner the values go to.
template <class Self, class Runtime>
class VoxelClonerTypeOf : public ClonerTypeOf<Self, Runtime, ClonerShaderValues, FwdVoxelClonerBase> {
public:
    using Row = FXBase::PropertyRow<Runtime, ClonerShaderValues>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    VoxelClonerTypeOf() { this->DeclareRows(kKeptRows<Self>.m_rows); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdVoxelClonerBase::ApplyProperties(target);
        FXBase::ApplyTargetOf<Runtime>(target, this->m_node).SetEffect(this->ShaderEffectOf(this->m_shader));
    }

private:
    template <class S>
    static constexpr auto kKeptRows = KeepClonerShader<Runtime, ClonerShaderValues>(S::kVoxelClonerRows);
};

using FwdCloneToVoxels = DeclaredNodeType<Fwd::CloneToVoxelsNodeType, VoxelClonerTypeOf>;

} // namespace Tessarine::FwdFX
