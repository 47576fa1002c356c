/*
 * Feeds sound spectrum settings into an FFT effector. Applying writes the shared effector values
 * first, then the band, channel, weights and envelopes held by m_spectrum. Updating picks the
 * sound to follow, and events may clear the gathered spectrum. Property changes and requests pass
 * through m_spectrum before they reach the base.
 */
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

const FwdFFTMoEffectorNode::Row FwdFFTMoEffectorNode::kRows[] = {
        Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
};

FwdFFTMoEffectorNode::FwdFFTMoEffectorNode() = default;

void FwdFFTMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    node.m_frequencyBand = m_spectrum.m_frequencyBand;
    node.m_channel = m_spectrum.m_channel;
    // The count matches the sixteen weights that the "EQ Bands" default lists; change both
    // together.
    node.SetBandWeights(m_spectrum.m_bandWeights, 16);
    m_spectrum.BindEnvelopes(*this, node.m_spectrum);
}

void FwdFFTMoEffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseMoEffectorNode::Update(context);
    // Looked up again on each update, so a changed sound is picked up; it goes into the embedded
    // node, not an apply target.
    m_node.m_soundSource = m_spectrum.FindSource(*this, m_node.m_soundStart);
}

void FwdFFTMoEffectorNode::OnEvent(FXBase::Event& event)
{
    // Bound fields are only refreshed by evaluation, so this comes before the event is handled.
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
    // The spectrum has the first word; the fallback runs only when it returns false.
    return m_spectrum.Describe(request) || EffectorTypeOf::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
