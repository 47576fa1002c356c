/*
 * Feeds a spectrum-driven deformer: applying properties sets the channel, layout and envelopes,
 * and each update looks up the sound again. Property changes, property questions and events pass
 * through the spectrum helper or the history check before the base class handles them.
 */
#include "fwdfx/deformers/FwdFFTDeformerNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdFFTDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    DeformerTypeOf::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    node.m_channel = m_spectrum.m_channel;
    // Any nonzero checkbox value becomes 1.
    node.m_radial = m_radial ? 1 : 0;
    m_spectrum.BindEnvelopes(*this, node.m_spectrum);
}

void FwdFFTDeformerNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseObjectDeformerNode::Update(context);
    m_node.m_soundSource = m_spectrum.FindSource(*this);
}

void FwdFFTDeformerNode::OnEvent(FXBase::Event& event)
{
    // Evaluates at time 0 before the event is examined or passed on.
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ResetHistory();
    FwdBaseObjectDeformerNode::OnEvent(event);
}

int FwdFFTDeformerNode::OnPropertyChanged(FXBase::Property* property)
{
    m_spectrum.OnPropertyChanged(*this, property, IsInitialised());
    return FwdBaseObjectDeformerNode::OnPropertyChanged(property);
}

bool FwdFFTDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base is asked only when the spectrum leaves the request unanswered.
    return m_spectrum.Describe(request) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
