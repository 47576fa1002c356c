#pragma once
// "Clone To Volume": the node type of the volume cloner. Its grid size,
// stiffness and scale values are bound to the embedded run-time node's
// envelopes; its switches and shader are copied. It has a source while a
// linked source object is enabled.

#include "fwd/cloners/CloneToVoxelsNode.h"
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

// What the two voxel cloner types share: the grid size, their switches and
// the clone scale, first among their rows in that order (a type's kRows is
// this table of its node's parameters, its own rows its kMoreRows).
template <class VoxelNode, const auto& kTable>
inline constexpr FXBase::PropertyRow<VoxelNode, ClonerShaderValues> kVoxelClonerRows[] = {
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>::Of("Attributes", kTable, &VoxelNode::m_numVoxelsX)
                .Default("32"),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>::Of("Attributes", kTable, &VoxelNode::m_numVoxelsY)
                .Default("32"),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>::Of("Attributes", kTable, &VoxelNode::m_numVoxelsZ)
                .Default("32"),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>{"Attributes", "Node Spawn Mode", "1"}
                .Copies(&VoxelNode::m_spawnMode)
                .NumberedChoices(kSpawnModes),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>{"Attributes", "Rotate Clones By Normals", "0"}
                .Copies(&VoxelNode::m_rotationAffectsClones)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>{"Attributes", "Scale Clones By Voxel Size", "1"}
                .Copies(&VoxelNode::m_scaleAffectsClones)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        FXBase::PropertyRow<VoxelNode, ClonerShaderValues>::Of("Attributes", kTable, &VoxelNode::m_cloneScale)
                .Default("1"),
};

// A voxel cloner type declared by its catalogue row and rows (see
// NodeTypeOf), both nodes named after the type; the apply step hands the
// "Shader" resource's effect to the run-time cloner the values go to.
template <class Self, class Runtime>
class VoxelClonerTypeOf : public ClonerTypeOf<Self, Runtime, ClonerShaderValues, FwdVoxelClonerBase> {
public:
    using Row = FXBase::PropertyRow<Runtime, ClonerShaderValues>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdVoxelClonerBase::ApplyProperties(target);
        FXBase::ApplyTargetOf<Runtime>(target, this->m_node).SetEffect(this->ShaderEffectOf(this->m_shader));
    }
};

// A document-side class for values it keeps itself, an apply step of its own, its own source answer.
class FwdCloneToVoxels : public VoxelClonerTypeOf<FwdCloneToVoxels, Fwd::CloneToVoxelsNode> {
public:
    using N = Fwd::CloneToVoxelsNode;
    static constexpr const char* kClassId = "B6F31E27-0C5E-4E2F-9405-B5BCAA902776";
    static constexpr const auto& kRows = kVoxelClonerRows<N, Fwd::kCloneToVoxelsNodeParameters>;
    static constexpr Row kMoreRows[] = {
            Row::Of("Attributes", Fwd::kCloneToVoxelsNodeParameters, &N::m_rotationStiffness),
            Row::Of("Attributes", Fwd::kCloneToVoxelsNodeParameters, &N::m_scaleStiffness),
            Row{"Attributes", "Shader", "0"}.Keeps(&ClonerShaderValues::m_shader).Accepts(kShaderResourceTypes),
    };

    bool IsSourceAvailable() const override { return m_node.HasTimeDependentSource(); }
};

} // namespace Tessarine::FwdFX
