#include "fwdfx/cloners/FwdFFTMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr PropertyChoice kDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};

} // namespace

FwdFFTMoEffectorNode::FwdFFTMoEffectorNode() : FwdBaseMoEffectorNode("FFT Effector", false)
{
    BindSceneNode(&m_node);
    m_spectrum.Register(*this);
    using Row = FXBase::PropertyRow<Scenegraph::FFTMoEffectorNode>;
    static const Row kRows[] = {
            Row{"Attributes", "Direction", "0"}
                    .Copies(&Scenegraph::FFTMoEffectorNode::m_direction)
                    .NumberedChoices(kDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    static const char* const kDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddApplyToProperties();
    AddApplyModeProperties();
    AddGroupAlias("Effector Transform", "Attributes");
}

FwdFFTMoEffectorNode::~FwdFFTMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFFTMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::FFTMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    node.m_frequencyBand = m_spectrum.m_frequencyBand;
    node.m_channel = m_spectrum.m_channel;
    node.SetBandWeights(m_spectrum.m_bandWeights, 16);
    ApplyEffectorTransform(node);
    m_spectrum.BindEnvelopes(*this, node.m_spectrum);
}

void FwdFFTMoEffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseMoEffectorNode::Update(context);
    m_node.m_soundSource = m_spectrum.FindSource(*this, m_node.m_soundStart);
}

void FwdFFTMoEffectorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ClearSpectrum();
    FwdBaseMoEffectorNode::OnEvent(event);
}

int FwdFFTMoEffectorNode::OnPropertyChanged(FXBase::Property* property)
{
    m_spectrum.OnPropertyChanged(*this, property, IsInitialised());
    return FwdBaseMoEffectorNode::OnPropertyChanged(property);
}

bool FwdFFTMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_spectrum.Describe(request) || DescribeAppliedChannels(request)
           || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
