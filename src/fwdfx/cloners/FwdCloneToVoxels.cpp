#include "fwdfx/cloners/FwdCloneToVoxels.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

void FwdVoxelClonerBase::AddVoxelSettings(VoxelSettings& settings)
{
    AddFloatProperty(kAttributes, "Num Voxels X", "32", &settings.m_voxels[0]);
    AddFloatProperty(kAttributes, "Num Voxels Y", "32", &settings.m_voxels[1]);
    AddFloatProperty(kAttributes, "Num Voxels Z", "32", &settings.m_voxels[2]);
    AddSpawnModeProperty(kAttributes, "1", &settings.m_spawnMode);
    AddCheckboxProperty(kAttributes, "Rotate Clones By Normals", "0", &settings.m_rotateByNormals);
    AddCheckboxProperty(kAttributes, "Scale Clones By Voxel Size", "1", &settings.m_scaleByVoxelSize);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &settings.m_cloneScale);
    AddPropertyAnswer({"Shader", 0, {}, {kShaderResourceType}});
}

Fwd::BaseShader* FwdVoxelClonerBase::ShaderEffectOf(FXBase::Resource* shader)
{
    return ShaderResource::GetShaderOf(shader);
}

FwdCloneToVoxels::FwdCloneToVoxels() : FwdVoxelClonerBase("Clone To Volume")
{
    BindSceneNode(&m_node);
    AddVoxelSettings(m_settings);
    AddFloatProperty(kAttributes, "Rotation Stiffness", "0.1", &m_stiffness[0]);
    AddFloatProperty(kAttributes, "Scale Stiffness", "1", &m_stiffness[1]);
    AddResourceProperty(kAttributes, "Shader", "0", &m_settings.m_shader);
    m_node.SetName("Clone To Volume");
}

FwdCloneToVoxels::~FwdCloneToVoxels() { BindSceneNode(nullptr); }

void FwdCloneToVoxels::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    ApplyVoxelSettings(FXBase::ApplyTargetOf<Fwd::CloneToVoxelsNode>(target, m_node), m_settings);
}

} // namespace Tessarine::FwdFX
