#include "fwdfx/modifiers/FwdBeatModifierNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/SoundSource.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kBandEQ = "Band EQ";
constexpr const char* kFrequencyBand = "Frequency Band";

const std::vector<PropertyAnswer>& SoundAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Operation", Request::WIDGET_DROPDOWN, {{0, "Add"}, {1, "Subtract"}, {2, "Multiply"}, {3, "Replace"}}, {}},
        {"Restore Values", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Looping", Request::WIDGET_CHECKBOX, {}, {}},
        {"Channel", Request::WIDGET_DROPDOWN, {{0, "Stereo"}, {1, "Left"}, {2, "Right"}}, {}},
        {kFrequencyBand, Request::WIDGET_DROPDOWN, FrequencyBandChoices(), {}},
        {"Waveform", Request::WIDGET_WAVEFORM, {}, {}},
        {kBandEQ, Request::WIDGET_EQUALISER, {}, {}},
        {"Sound", Request::WIDGET_NONE, {}, {FXBase::SoundResource::kTypeId}},
    };
    return answers;
}

} // namespace

void FwdBeatModifierNode::BandPreset(int32_t band, float weights[kNumBands])
{
    FrequencyBandPreset(band, weights);
}

FwdBeatModifierNode::FwdBeatModifierNode() : FwdBaseModifier("Sound Modifier")
{
    BindSceneNode(&m_runtime);
    AddCurrentValueProperty();
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kAttributes, "Sound", "0", &m_soundResource);
    AddIntProperty(kAttributes, "Looping", "1", &m_looping);
    AddIntProperty(kAttributes, "Operation", "0", &m_operation);
    AddIntProperty(kAttributes, "Restore Values", "1", &m_followLevel);
    AddIntProperty(kAttributes, "Channel", "0", &m_channel);
    AddFloatProperty(kAttributes, kBandEQ, "1,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0", m_bandEQ);
    AddIntProperty(kAttributes, kFrequencyBand, "0", &m_band);
    if (FXBase::PropertyNumber* offset = AddFloatProperty(kAttributes, "Time Offset", "0.0", &m_timeOffset))
        offset->SetMinValue(-1.0f);
    AddFloatProperty(kAttributes, "Change Threshold", "0", &m_changeThreshold);
    AddFloatProperty(kAttributes, "Attack", "0.5", &m_attack);
    AddFloatProperty(kAttributes, "Decay", "0.5", &m_decay);
    AddFloatProperty(kAttributes, "Min Value", "0", &m_minValue);
    AddFloatProperty(kAttributes, "Max Value", "1", &m_maxValue);
    AddFloatProperty(kAttributes, "Max Clamp", "100", &m_maxClamp);
    AddFloatProperty(kAttributes, "Spikiness", "1.0", &m_spikiness);
    AddFloatProperty(kAttributes, "Scale", "1", &m_scale);
    AddFloatProperty(kAttributes, "Offset", "0", &m_offset);
    AddFloatProperty(kAttributes, "Smoothness", "0", &m_smoothness);
    AddPlainIntProperty(kAttributes, "Waveform");
    SetName("Sound Modifier");
}

FwdBeatModifierNode::~FwdBeatModifierNode() { BindSceneNode(nullptr); }

void FwdBeatModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* typed = dynamic_cast<Scenegraph::FFTModifierNode*>(FXBase::SceneNodeOf(target));
    Scenegraph::FFTModifierNode& node = typed ? *typed : m_runtime;
    node.m_operation = m_operation;
    node.m_band = m_band;
    node.m_channelSelection = m_channel;
    node.m_mode = m_followLevel;
    node.SetBandWeights(m_bandEQ, kNumBands);
    node.m_wrap = m_looping;
    const struct {
        const char* name;
        Scenegraph::Envelope* envelope;
    } bindings[] = {
        {"Blend Amount", &node.m_blendAmount},
        {"Scale", &node.m_scale},
        {"Offset", &node.m_offset},
        {"Smoothness", &node.m_smoothness},
        {"Attack", &node.m_attack},
        {"Decay", &node.m_decay},
        {"Min Value", &node.m_minValue},
        {"Max Value", &node.m_maxValue},
        {"Max Clamp", &node.m_maxClamp},
        {"Change Threshold", &node.m_changeThreshold},
        {"Spikiness", &node.m_spikiness},
        {"Time Offset", &node.m_timeOffset},
    };
    for (const auto& b : bindings) BindEnvelope(kAttributes, b.name, 0, b.envelope);
}

const Core::AudioAnalysisBuffer* FwdBeatModifierNode::FindSoundSource(int32_t& start) const
{
    return FwdFX::FindSoundSource(*this, m_soundResource, start);
}

void FwdBeatModifierNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_runtime.m_soundAnalysis = FindSoundSource(m_runtime.m_soundStart);
    ShowCurrentValue(m_runtime.m_state.output);
    m_runtime.m_operation = m_operation;
}

void FwdBeatModifierNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    if ((type == FXBase::EVENT_TIME && event.GetTime() / 100.0 < 0.2) || type == FXBase::EVENT_OUTOFRANGE ||
        type == FXBase::EVENT_RESETSTATE)
        m_runtime.ResetState();
    FwdBaseModifier::OnEvent(event);
}

int FwdBeatModifierNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == kFrequencyBand && IsInitialised()) {
        if (auto* bands = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, kBandEQ))) {
            property->Evaluate(0.0f, true);
            float weights[kNumBands];
            BandPreset(m_band, weights);
            for (int32_t i = 0; i < kNumBands; ++i) bands->SetChannelValue(weights[i], i);
        }
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

bool FwdBeatModifierNode::DescribeProperty(Request& request)
{
    using Choices = FXBase::PropertyChoices;
    if (DescribeSpectrumRequest(request, kBandEQ, m_band)) return true;
    switch (request.m_code) {
    case Request::REQUEST_ANIMATABLE:
        if (Choices::IsFor(request, "Operation") || Choices::IsFor(request, kFrequencyBand) ||
            Choices::IsFor(request, "Channel")) {
            request.m_animatable = false;
            return true;
        }
        break;
    case Request::REQUEST_SAMPLES: {
        request.m_samples.clear();
        m_preview.clear();
        m_runtime.SampleCurve(m_preview, float(request.m_sampleStart), float(request.m_sampleEnd), kPreviewPoints,
                              float(kPreviewLeadIn));
        float peak = 0.0f;
        for (float v : m_preview) peak = std::max(peak, v);
        request.m_samples = m_preview;
        request.m_rangeMax = peak;
        return true;
    }
    default: break;
    }
    if (AnswerFromTable(request, SoundAnswers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
