#include "fwdfx/deformers/FwdFFTDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";

} // namespace

FwdFFTDeformerNode::FwdFFTDeformerNode() : FwdBaseObjectDeformerNode("FFT Deformer", true)
{
    BindSceneNode(&m_node);
    m_spectrum.Register(*this);
    AddIntProperty(kAttributes, "Radial", "0", &m_radial);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kAttributes, "Noise Amount", "1", &m_noiseAmount);
    AddFloatProperty(kAttributes, "Max Displacement", "10", &m_maxDisplacement);
    AddIntProperty(kAttributes, "Displacment Direction", "0", &m_displacementDirection);
    SetName("FFT Deformer");
}

FwdFFTDeformerNode::~FwdFFTDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdFFTDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::FFTDeformerNode& node = FXBase::ApplyTargetOf<Fwd::FFTDeformerNode>(target, m_node, Fwd::FFTDeformerNode::kTypeId);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kAttributes, "Noise Amount", 0, &node.m_noiseAmount);
    BindEnvelope(kAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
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
    static const std::vector<PropertyAnswer> answers = {
        {"Displacment Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Planar"}}, {}},
        {"Radial", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return m_spectrum.Describe(request) || AnswerFromTable(request, answers) ||
           FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
