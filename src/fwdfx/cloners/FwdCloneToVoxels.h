#pragma once
// "Clone To Volume": the node type of the volume cloner. Its grid size,
// stiffness and scale values are bound to the embedded run-time node's
// envelopes; its switches and "Shader" are copied. It has a source while a
// linked source object is enabled.

#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

#include <utility>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::Fwd {
class BaseShader;
}

namespace Tessarine::FwdFX {

// What the two voxel cloner types share: the grid size, their switches and
// the clone scale, registered in this order ("Num Voxels X", "Y", "Z",
// "Node Spawn Mode", "Rotate Clones By Normals", "Scale Clones By Voxel
// Size", "Clone Scale") and answered alike, with "Shader" accepting shader
// resources; and how those, the stiffness values and the "Shader" reach
// the run-time node.
class FwdVoxelClonerBase : public FwdClonerBaseNode {
public:
    using FwdClonerBaseNode::FwdClonerBaseNode;

    struct VoxelSettings {
        float m_voxels[3] = {32, 32, 32};
        float m_cloneScale = 1.0f;
        int32_t m_spawnMode = 1;
        int32_t m_rotateByNormals = 0;
        int32_t m_scaleByVoxelSize = 1;
        FXBase::Resource* m_shader = nullptr;
    };

protected:
    void AddVoxelSettings(VoxelSettings& settings);
    // The effect of a shader resource, none without one.
    static Fwd::BaseShader* ShaderEffectOf(FXBase::Resource* shader);
    // Binds the grid size, clone scale and stiffness envelopes of the node
    // (group "Attributes") and copies the switches and the "Shader" effect.
    template <class VoxelNode> void ApplyVoxelSettings(VoxelNode& node, const VoxelSettings& settings);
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
    VoxelSettings m_settings;
    float m_stiffness[2] = {0.1f, 1}; // rotation, scale
};

template <class VoxelNode> void FwdVoxelClonerBase::ApplyVoxelSettings(VoxelNode& node, const VoxelSettings& settings)
{
    const std::pair<const char*, Scenegraph::Envelope*> bound[] = {
        {"Num Voxels X", &node.m_numVoxelsX},          {"Num Voxels Y", &node.m_numVoxelsY},
        {"Num Voxels Z", &node.m_numVoxelsZ},          {"Clone Scale", &node.m_cloneScale},
        {"Rotation Stiffness", &node.m_rotationStiffness}, {"Scale Stiffness", &node.m_scaleStiffness},
    };
    for (const auto& [name, envelope] : bound) BindEnvelope("Attributes", name, 0, envelope);
    node.m_spawnMode = settings.m_spawnMode;
    node.m_rotationAffectsClones = settings.m_rotateByNormals;
    node.m_scaleAffectsClones = settings.m_scaleByVoxelSize;
    node.SetEffect(ShaderEffectOf(settings.m_shader));
}

} // namespace Tessarine::FwdFX
