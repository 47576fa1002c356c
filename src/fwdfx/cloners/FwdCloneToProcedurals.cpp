#include "fwdfx/cloners/FwdCloneToProcedurals.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

FwdCloneToProcedurals::FwdCloneToProcedurals() : FwdVoxelClonerBase("Clone To Procedurals")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Num Voxels X", "32", &m_values[0]);
    AddFloatProperty(kAttributes, "Num Voxels Y", "32", &m_values[1]);
    AddFloatProperty(kAttributes, "Num Voxels Z", "32", &m_values[2]);
    AddVoxelSwitches(m_switches);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_values[3]);
    AddFloatProperty(kAttributes, "Distance Threshold", "0", &m_values[4]);
    AddFloatProperty(kAttributes, "Min Distance Threshold", "-1.0", &m_values[5]);
    AddFloatProperty(kAttributes, "Rotation Stiffness", "1", &m_values[6]);
    AddFloatProperty(kAttributes, "Scale Stiffness", "1", &m_values[7]);
    AddResourceProperty(kAttributes, "Shader", "0", &m_switches.m_shader);
    m_node.SetName("Clone To Procedurals");
}

FwdCloneToProcedurals::~FwdCloneToProcedurals() { BindSceneNode(nullptr); }

void FwdCloneToProcedurals::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToProceduralsNode>(target, m_node);
    const std::pair<const char*, Scenegraph::Envelope*> bound[] = {
        {"Num Voxels X", &node.m_numVoxelsX},
        {"Num Voxels Y", &node.m_numVoxelsY},
        {"Num Voxels Z", &node.m_numVoxelsZ},
        {"Clone Scale", &node.m_cloneScale},
        {"Distance Threshold", &node.m_distanceThreshold},
        {"Min Distance Threshold", &node.m_minDistanceThreshold},
        {"Rotation Stiffness", &node.m_rotationStiffness},
        {"Scale Stiffness", &node.m_scaleStiffness},
    };
    for (const auto& [name, envelope] : bound) BindEnvelope(kAttributes, name, 0, envelope);
    node.m_spawnMode = m_switches.m_spawnMode;
    node.m_rotationAffectsClones = m_switches.m_rotateByNormals;
    node.m_scaleAffectsClones = m_switches.m_scaleByVoxelSize;
    node.SetEffect(ShaderResource::GetShaderOf(m_switches.m_shader));
}

} // namespace Tessarine::FwdFX
