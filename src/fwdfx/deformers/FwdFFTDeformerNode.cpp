#include "fwdfx/deformers/FwdFFTDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using FFTRow = FXBase::PropertyRow<Fwd::FFTDeformerNode, FwdFFTDeformerNode>;

} // namespace

FwdFFTDeformerNode::FwdFFTDeformerNode() : FwdBaseObjectDeformerNode("FFT Deformer", true)
{
    BindSceneNode(&m_node);
    m_spectrum.Register(*this);
    using N = Fwd::FFTDeformerNode;
    static const FFTRow kRows[] = {
            FFTRow{kAttributes, "Radial", "0"}
                    .Keeps(&FwdFFTDeformerNode::m_radial)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            FFTRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            FFTRow{kAttributes, "Noise Amount", "1"}.Drives(&N::m_noiseAmount),
            FFTRow{kAttributes, "Max Displacement", "10"}.Drives(&N::m_maxDisplacement),
            FFTRow{kAttributes, "Displacment Direction", "0"}
                    .Kind(FXBase::kRowInt)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FFTDeformerNode::kTypeId);
    SetName("FFT Deformer");
}

FwdFFTDeformerNode::~FwdFFTDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdFFTDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::FFTDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::FFTDeformerNode>(target, m_node, Fwd::FFTDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_channel = m_spectrum.m_channel;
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
    return m_spectrum.Describe(request) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
