#include "fwdfx/cloners/FwdColourRampMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
// The effector transform starts at nothing.
const char* const kRampEffectorDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
// The channel whose noise settings are shown.
constexpr int32_t kFractalNoiseChannel = Fwd::ColourRampMoEffectorNode::kSourceFractalNoise;

const std::vector<PropertyAnswer>& ColourRampAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Source Channel", Request::WIDGET_DROPDOWN,
         {{0, "Position X"}, {1, "Position Y"}, {2, "Position Z"}, {3, "Distance"}, {5, "Fractal Noise"},
          {6, "Clone Index"}, {7, "Random Value"}},
         {}},
        {"Modulate Function", Request::WIDGET_DROPDOWN, {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}}, {}},
    };
    return answers;
}

} // namespace

FwdColourRampMoEffectorNode::FwdColourRampMoEffectorNode() : FwdBaseMoEffectorNode("Colour Ramp Effector", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Colour Blend Amount", "1", &m_colourBlendAmount);
    AddIntProperty(kAttributes, "Source Channel", "0", &m_sourceChannel);
    AddFloatProperty(kAttributes, "Source Scale", "1", &m_sourceScale);
    AddFloatProperty(kAttributes, "Source Offset", "0", &m_sourceOffset);
    AddIntProperty(kAttributes, "Modulate Function", "0", &m_modulateFunction);
    AddFloatProperty(kAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kAttributes, "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty(kAttributes, "Gain", "0.5", &m_gain);
    AddFloatProperty(kAttributes, "Animation Rate", "1", &m_animationRate);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    AddEffectorTransformValues(kRampEffectorDefaults);
    AddUniformScaleProperty();
    AddApplyToProperties();
    AddApplyModeProperties();
    AddGroupAlias("Effector Transform", kAttributes);
}

FwdColourRampMoEffectorNode::~FwdColourRampMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdColourRampMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ColourRampMoEffectorNode>(target, m_node,
                                                                      Scenegraph::BaseMoEffectorNode::kTypeId);
    BindEnvelope(kAttributes, "Colour Blend Amount", 0, &node.m_colourBlendAmount);
    BindEnvelope(kAttributes, "Noise Scale", 0, &node.m_noiseSize);
    BindEnvelope(kAttributes, "Lacunarity", 0, &node.m_lacunarity);
    BindEnvelope(kAttributes, "Gain", 0, &node.m_gain);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    BindEnvelope(kAttributes, "Source Scale", 0, &node.m_sourceScale);
    BindEnvelope(kAttributes, "Source Offset", 0, &node.m_sourceOffset);
    ApplyEffectorTransform(node);
    node.m_activeChannels = GetAppliedChannels();
    node.m_sourceChannel = m_sourceChannel;
    node.m_modulateFunction = m_modulateFunction;
    node.m_updateTimeMode = m_updateTimeMode;
}

bool FwdColourRampMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, ColourRampAnswers()) || DescribeAppliedChannels(request)) return true;
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Noise Scale" || name == "Lacunarity" || name == "Gain" || name == "Animation Rate") {
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* channel = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Source Channel"));
            const int32_t source = channel ? int32_t(channel->GetChannelValue(0)) : m_sourceChannel;
            request.m_enabled = source == kFractalNoiseChannel;
            return true;
        }
    }
    return FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
