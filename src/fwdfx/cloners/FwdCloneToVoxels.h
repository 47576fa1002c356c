#pragma once
// "Clone To Volume": the node type of the volume cloner. Its grid size,
// stiffness and scale values are bound to the embedded run-time node's
// envelopes; its switches and shader are copied. It has a source while a
// linked source object is enabled.

#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstddef>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::Fwd {
class BaseShader;
}

namespace Tessarine::FwdFX {

// What the two voxel cloner types share: the grid size, their switches and
// the clone scale, declared first among their rows in that order, and the
// shader whose effect reaches the run-time node.
class FwdVoxelClonerBase : public FwdClonerBaseNode {
public:
    using FwdClonerBaseNode::FwdClonerBaseNode;

protected:
    // The rows drive the parameters of the node's table.
    template <class VoxelNode, size_t K>
    void AddVoxelRows(VoxelNode& node, const Scenegraph::Parameter<VoxelNode> (&table)[K]);
    // The effect of a shader resource, none without one.
    static Fwd::BaseShader* ShaderEffectOf(FXBase::Resource* shader);

    FXBase::Resource* m_shader = nullptr;
};

class FwdCloneToVoxels : public FwdVoxelClonerBase {
public:
    FwdCloneToVoxels();
    ~FwdCloneToVoxels() override;

    const char* GetTypeName() const override { return "Clone To Volume"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override { return m_node.HasTimeDependentSource(); }

    Fwd::CloneToVoxelsNode& GetClonerNode() { return m_node; }

private:
    Fwd::CloneToVoxelsNode m_node;
};

template <class VoxelNode, size_t K>
void FwdVoxelClonerBase::AddVoxelRows(VoxelNode& node, const Scenegraph::Parameter<VoxelNode> (&table)[K])
{
    using Row = FXBase::PropertyRow<VoxelNode>;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const Row kRows[] = {
            Row::Of("Attributes", table, &VoxelNode::m_numVoxelsX).Default("32"),
            Row::Of("Attributes", table, &VoxelNode::m_numVoxelsY).Default("32"),
            Row::Of("Attributes", table, &VoxelNode::m_numVoxelsZ).Default("32"),
            Row{"Attributes", "Node Spawn Mode", "1"}.Copies(&VoxelNode::m_spawnMode).NumberedChoices(kSpawnModes),
            Row{"Attributes", "Rotate Clones By Normals", "0"}
                    .Copies(&VoxelNode::m_rotationAffectsClones)
                    .Widget(kCheckBox),
            Row{"Attributes", "Scale Clones By Voxel Size", "1"}
                    .Copies(&VoxelNode::m_scaleAffectsClones)
                    .Widget(kCheckBox),
            Row::Of("Attributes", table, &VoxelNode::m_cloneScale).Default("1"),
    };
    FXBase::AddPropertyRows(*this, kRows, node);
}

} // namespace Tessarine::FwdFX
