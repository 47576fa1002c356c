#include "fwdfx/cloners/FwdCloneToProcedurals.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

FwdCloneToProcedurals::FwdCloneToProcedurals() : FwdVoxelClonerBase("Clone To Procedurals")
{
    BindSceneNode(&m_node);
    AddVoxelSettings(m_settings);
    AddFloatProperty(kAttributes, "Distance Threshold", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Min Distance Threshold", "-1.0", &m_values[1]);
    AddFloatProperty(kAttributes, "Rotation Stiffness", "1", &m_values[2]);
    AddFloatProperty(kAttributes, "Scale Stiffness", "1", &m_values[3]);
    AddResourceProperty(kAttributes, "Shader", "0", &m_settings.m_shader);
    m_node.SetName("Clone To Procedurals");
}

FwdCloneToProcedurals::~FwdCloneToProcedurals() { BindSceneNode(nullptr); }

void FwdCloneToProcedurals::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToProceduralsNode>(target, m_node);
    ApplyVoxelSettings(node, m_settings);
    BindEnvelope(kAttributes, "Distance Threshold", 0, &node.m_distanceThreshold);
    BindEnvelope(kAttributes, "Min Distance Threshold", 0, &node.m_minDistanceThreshold);
}

} // namespace Tessarine::FwdFX
