#include "fwdfx/cloners/FwdTurbulenceMoEffectorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kEffectorGroup = "Effector Transform";

} // namespace

FwdTurbulenceMoEffectorNode::FwdTurbulenceMoEffectorNode() : FwdBaseMoEffectorNode("Turbulence Effector", false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Num Octaves", "3", &m_octaves);
    AddFloatProperty(kAttributes, "Lacunarity", "2.0", &m_lacunarity);
    AddFloatProperty(kAttributes, "Gain", "0.5", &m_gain);
    AddFloatProperty(kAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kAttributes, "Animation Rate", "1.0", &m_animationRate);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyToProperties();
    AddApplyModeProperties();
    AddIntProperty(kEffectorGroup, "Uniform Random Scale", "0", &m_uniformRandomScale);
    AddGroupAlias(kEffectorGroup, kAttributes);
}

FwdTurbulenceMoEffectorNode::~FwdTurbulenceMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdTurbulenceMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::TurbulenceMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    node.m_uniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
    node.m_octaves = m_octaves;
    node.m_updateTimeMode = m_updateTimeMode;
    ApplyEffectorTransform(node);
    for (const auto& [name, envelope] : {std::pair{"Lacunarity", &node.m_lacunarity}, std::pair{"Gain", &node.m_gain},
                                         std::pair{"Animation Rate", &node.m_animationRate},
                                         std::pair{"Noise Scale", &node.m_noiseScale}})
        BindEnvelope(kAttributes, name, 0, envelope);
}

bool FwdTurbulenceMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
