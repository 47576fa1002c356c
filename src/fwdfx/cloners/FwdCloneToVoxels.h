#pragma once
// "Clone To Volume": the node type of the volume cloner. Its grid size,
// stiffness and scale values are bound to the embedded run-time node's
// envelopes; its switches and "Shader" are copied. It has a source while a
// linked source object is enabled.

#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the two voxel cloner types share: their switches, registered in
// their order ("Node Spawn Mode", "Rotate Clones By Normals", "Scale Clones
// By Voxel Size") and answered alike, with "Shader" accepting shader
// resources.
class FwdVoxelClonerBase : public FwdClonerBaseNode {
public:
    using FwdClonerBaseNode::FwdClonerBaseNode;

    struct VoxelSwitches {
        int32_t m_spawnMode = 1;
        int32_t m_rotateByNormals = 0;
        int32_t m_scaleByVoxelSize = 1;
        FXBase::Resource* m_shader = nullptr;
    };

protected:
    void AddVoxelSwitches(VoxelSwitches& switches);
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
    VoxelSwitches m_switches;
    float m_values[6] = {32, 32, 32, 1, 0.1f, 1};
};

} // namespace Tessarine::FwdFX
