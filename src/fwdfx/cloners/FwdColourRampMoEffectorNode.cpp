#include "fwdfx/cloners/FwdColourRampMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using ColourRampMoRequest = FXBase::PropertyRequest;
constexpr const char* kAttributes = "Attributes";
constexpr const char* kSourceChannel = "Source Channel";
// The effector transform starts at nothing.
const char* const kRampEffectorDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
// The channel whose noise settings are shown.
constexpr int32_t kFractalNoiseChannel = Fwd::ColourRampMoEffectorNode::kSourceFractalNoise;

constexpr PropertyChoice kSourceChannels[] = {{0, "Position X"},  {1, "Position Y"},    {2, "Position Z"},
                                              {3, "Distance"},    {5, "Fractal Noise"}, {6, "Clone Index"},
                                              {7, "Random Value"}};
constexpr PropertyChoice kModulateFunctions[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}};

using RampRow = FXBase::PropertyRow<Fwd::ColourRampMoEffectorNode>;
// The rows only the fractal noise source uses.
constexpr const char* kNoiseRows[] = {"Noise Scale", "Lacunarity", "Gain", "Animation Rate"};

} // namespace

FwdColourRampMoEffectorNode::FwdColourRampMoEffectorNode() : FwdBaseMoEffectorNode("Colour Ramp Effector", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::ColourRampMoEffectorNode;
    static const RampRow kRows[] = {
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_colourBlendAmount),
            RampRow{kAttributes, kSourceChannel, "0"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_sourceScale),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_sourceOffset),
            RampRow{kAttributes, "Modulate Function", "0"}
                    .Copies(&N::m_modulateFunction)
                    .NumberedChoices(kModulateFunctions),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_noiseSize).Named(kNoiseRows[0]),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_lacunarity).Named(kNoiseRows[1]),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_gain).Named(kNoiseRows[2]),
            RampRow::Of(kAttributes, Fwd::kColourRampMoEffectorNodeParameters, &N::m_animationRate)
                    .Named(kNoiseRows[3])
                    .Default("1"),
            RampRow{kAttributes, "Update Time Mode", "0"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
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
    ApplyEffectorTransform(node);
    node.m_activeChannels = GetAppliedChannels();
}

bool FwdColourRampMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (DescribeAppliedChannels(request)) return true;
    if (request.m_code == ColourRampMoRequest::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (std::find(std::begin(kNoiseRows), std::end(kNoiseRows), name) != std::end(kNoiseRows)) {
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* channel =
                    dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, kSourceChannel));
            const int32_t source = channel ? int32_t(channel->GetChannelValue(0)) : 0;
            request.m_enabled = source == kFractalNoiseChannel;
            return true;
        }
    }
    return FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
