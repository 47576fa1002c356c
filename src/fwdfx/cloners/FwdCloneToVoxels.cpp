#include "fwdfx/cloners/FwdCloneToVoxels.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

void FwdVoxelClonerBase::AddVoxelSwitches(VoxelSwitches& switches)
{
    AddSpawnModeProperty(kAttributes, "1", &switches.m_spawnMode);
    AddCheckboxProperty(kAttributes, "Rotate Clones By Normals", "0", &switches.m_rotateByNormals);
    AddCheckboxProperty(kAttributes, "Scale Clones By Voxel Size", "1", &switches.m_scaleByVoxelSize);
    AddPropertyAnswer({"Shader", 0, {}, {kShaderResourceType}});
}

FwdCloneToVoxels::FwdCloneToVoxels() : FwdVoxelClonerBase("Clone To Volume")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Num Voxels X", "32", &m_values[0]);
    AddFloatProperty(kAttributes, "Num Voxels Y", "32", &m_values[1]);
    AddFloatProperty(kAttributes, "Num Voxels Z", "32", &m_values[2]);
    AddVoxelSwitches(m_switches);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_values[3]);
    AddFloatProperty(kAttributes, "Rotation Stiffness", "0.1", &m_values[4]);
    AddFloatProperty(kAttributes, "Scale Stiffness", "1", &m_values[5]);
    AddResourceProperty(kAttributes, "Shader", "0", &m_switches.m_shader);
    m_node.SetName("Clone To Volume");
}

FwdCloneToVoxels::~FwdCloneToVoxels() { BindSceneNode(nullptr); }

void FwdCloneToVoxels::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToVoxelsNode>(target, m_node);
    const std::pair<const char*, Scenegraph::Envelope*> bound[] = {
        {"Num Voxels X", &node.m_numVoxelsX},          {"Num Voxels Y", &node.m_numVoxelsY},
        {"Num Voxels Z", &node.m_numVoxelsZ},          {"Rotation Stiffness", &node.m_rotationStiffness},
        {"Scale Stiffness", &node.m_scaleStiffness}, {"Clone Scale", &node.m_cloneScale},
    };
    for (const auto& [name, envelope] : bound) BindEnvelope(kAttributes, name, 0, envelope);
    node.m_spawnMode = m_switches.m_spawnMode;
    node.m_rotationAffectsClones = m_switches.m_rotateByNormals;
    node.m_scaleAffectsClones = m_switches.m_scaleByVoxelSize;
    node.SetEffect(ShaderResource::GetShaderOf(m_switches.m_shader));
}

} // namespace Tessarine::FwdFX
