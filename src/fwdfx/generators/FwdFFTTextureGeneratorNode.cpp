#include "fwdfx/generators/FwdFFTTextureGeneratorNode.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/base/SoundSource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& FFTAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Channel", Request::WIDGET_DROPDOWN, {{0, "Stereo"}, {1, "Left"}, {2, "Right"}}, {}},
            {"Waveform", Request::WIDGET_WAVEFORM, {}, {}},
            {"Band EQ", Request::WIDGET_EQUALISER, {}, {}},
            {"Looping", Request::WIDGET_CHECKBOX, {}, {}},
            {"Sound", Request::WIDGET_NONE, {}, {FXBase::SoundResource::kTypeId}},
    };
    return answers;
}

} // namespace

const char* const FwdFFTTextureGeneratorNode::kClassId = "36AB9419-D63A-4C7E-B09E-5DC09B8EE2CB";

FwdFFTTextureGeneratorNode::FwdFFTTextureGeneratorNode() : FwdBaseGeneratorNode("FFT Texture")
{
    BindSceneNode(&m_node);
    SetName("FFT Texture");
    m_node.SetName("FFT Texture");
    AddResourceProperty("Attributes", "Sound", "0", &m_soundResource);
    AddIntProperty("Attributes", "Looping", "1", &m_looping);
    AddIntProperty("Attributes", "Channel", "0", &m_channel);
    AddFloatProperty("Attributes", "Band EQ", "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1", m_bandEQ);
    if (FXBase::PropertyNumber* offset = AddFloatProperty("Attributes", "Time Offset", "0.0", &m_timeOffset))
        offset->SetMinValue(-1.0f);
    AddFloatProperty("Attributes", "Change Threshold", "0", &m_changeThreshold);
    AddFloatProperty("Attributes", "Attack", "0.5", &m_attack);
    AddFloatProperty("Attributes", "Decay", "0.5", &m_decay);
    AddFloatProperty("Attributes", "Min Value", "0", &m_minValue);
    AddFloatProperty("Attributes", "Max Value", "1", &m_maxValue);
    AddFloatProperty("Attributes", "Max Clamp", "100", &m_maxClamp);
    AddFloatProperty("Attributes", "Spikiness", "1.0", &m_spikiness);
    AddFloatProperty("Attributes", "Scale", "1", &m_scale);
    AddFloatProperty("Attributes", "Offset", "0", &m_offset);
    AddFloatProperty("Attributes", "Smoothness", "0", &m_smoothness);
    AddFloatProperty("Attributes", "Falloff Range", "0.3", &m_falloffRange);
    AddIntProperty("Attributes", "Waveform", "0", &m_waveform);
}

FwdFFTTextureGeneratorNode::~FwdFFTTextureGeneratorNode() { BindSceneNode(nullptr); }

void FwdFFTTextureGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::FFTTextureGeneratorNode* typed =
            dynamic_cast<Fwd::FFTTextureGeneratorNode*>(Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target)));
    Fwd::FFTTextureGeneratorNode& node = typed ? *typed : m_node;
    node.m_channel = m_channel;
    node.SetBandWeights(m_bandEQ, 16);
    node.m_looping = m_looping;
    BindFollowerEnvelopes(*this, node);
    const struct {
        const char* name;
        Scenegraph::Envelope* envelope;
    } bindings[] = {
            {"Offset", &node.m_offset},
            {"Change Threshold", &node.m_changeThreshold},
            {"Time Offset", &node.m_timeOffset},
            {"Falloff Range", &node.m_falloffRange},
    };
    for (const auto& b : bindings) BindEnvelope("Attributes", b.name, 0, b.envelope);
}

const Core::AudioAnalysisBuffer* FwdFFTTextureGeneratorNode::FindSoundSource(int32_t& start) const
{
    return FwdFX::FindSoundSource(*this, m_soundResource, start);
}

void FwdFFTTextureGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseGeneratorNode::Update(context);
    m_node.m_soundBuffer = FindSoundSource(m_node.m_soundStart);
}

void FwdFFTTextureGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ResetTime();
    FwdBaseGeneratorNode::OnEvent(event);
}

bool FwdFFTTextureGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const bool bandsOrWaveform =
            FXBase::PropertyChoices::IsFor(request, "Band EQ") || FXBase::PropertyChoices::IsFor(request, "Waveform");
    if (bandsOrWaveform && request.m_code == Request::REQUEST_ANIMATABLE) {
        request.m_animatable = false;
        return true;
    }
    if (bandsOrWaveform && request.m_code == Request::REQUEST_FLAG15) {
        request.m_flag15 = false;
        return true;
    }
    if (request.m_code == Request::REQUEST_SAMPLES) {
        float peak = 0.0f;
        m_node.ComputePreviewCurve(peak, request.m_samples, request.m_sampleStart, request.m_sampleEnd, kPreviewSamples,
                                   kPreviewPreRoll);
        request.m_rangeMax = peak;
        return true;
    }
    if (AnswerFromTable(request, FFTAnswers())) return true;
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
