/*
 * Connects the sound modifier's properties to its embedded run-time node and feeds that node a
 * sound analysis. Some rows write straight into run-time members, while others are kept in this
 * object, and ApplyProperties carries the operation, band and weights across. Update looks the
 * sound up again and shows the latest output, and OnEvent decides when the analysis state is
 * dropped. A band choice rewrites the equaliser property, which in turn fills the weights that
 * ApplyProperties passes on.
 */
#include "fwdfx/modifiers/FwdBeatModifierNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/SoundSource.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/modifiers/ModifierOperation.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";
// Shared by the declaration, the lookup in OnPropertyChanged and the answers in DescribeProperty.
// A differing spelling in one place would leave the property without its preset or its widget.
constexpr const char* kBandEQ = "Band EQ";
constexpr const char* kFrequencyBand = "Frequency Band";

constexpr const char* kOperation = "Operation";
constexpr const char* kChannel = "Channel";
constexpr const char* kTimeOffset = "Time Offset";

constexpr PropertyChoice kChannels[] = {{0, "Stereo"}, {1, "Left"}, {2, "Right"}};

using SoundRow = FXBase::PropertyRow<Scenegraph::FFTModifierNode, FwdBeatModifierNode>;

// The answers the rows cannot give: the band's entries are made at run
// time, the equaliser is no row.
const std::vector<PropertyAnswer>& SoundAnswers()
{
    // Built on the first request and reused, so the band entries are fetched once and later
    // requests see the same list.
    static const std::vector<PropertyAnswer> answers = {
            {kFrequencyBand, Request::WIDGET_DROPDOWN, FrequencyBandChoices(), {}},
            {kBandEQ, Request::WIDGET_EQUALISER, {}, {}},
    };
    return answers;
}

} // namespace

// The array parameter is really a pointer, so the compiler does not check its length: callers must
// provide room for kNumBands floats.
void FwdBeatModifierNode::BandPreset(int32_t band, float weights[kNumBands])
{
    FrequencyBandPreset(band, weights);
}

FwdBeatModifierNode::FwdBeatModifierNode()
{
    AddCurrentValueProperty();
    using N = Scenegraph::FFTModifierNode;
    using T = FwdBeatModifierNode;
    // The null entry ends the list, and static storage keeps it valid after the constructor
    // returns.
    static const char* const kSoundTypes[] = {FXBase::SoundResource::kTypeId, nullptr};
    // Rows that use Keeps store into this object, not into m_node, so their values need a step of
    // their own to reach the run-time node.
    static const SoundRow kRows[] = {
            SoundRow{kAttributes, "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            SoundRow{kAttributes, "Sound", "0"}.Keeps(&T::m_soundResource).Accepts(kSoundTypes),
            SoundRow{kAttributes, "Looping", "1"}.Copies(&N::m_wrap).Widget(Request::WIDGET_CHECKBOX),
            SoundRow{kAttributes, kOperation, "0"}
                    .Keeps(&T::m_operation)
                    .NumberedChoices(Scenegraph::kModifierOperations),
            SoundRow{kAttributes, "Restore Values", "1"}
                    .Copies(&N::m_mode)
                    .Widget(Request::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            SoundRow{kAttributes, kChannel, "0"}.Copies(&N::m_channelSelection).NumberedChoices(kChannels),
    };
    // The equaliser's sixteen weights between the two tables: no row keeps
    // so many channels.
    static const SoundRow kMoreRows[] = {
            SoundRow{kAttributes, kFrequencyBand, "0"}.Keeps(&T::m_band),
            SoundRow{kAttributes, kTimeOffset, "0.0"}.Drives(&N::m_timeOffset),
            SoundRow{kAttributes, "Change Threshold", "0"}.Drives(&N::m_changeThreshold),
            SoundRow{kAttributes, "Attack", "0.5"}.Drives(&N::m_attack),
            SoundRow{kAttributes, "Decay", "0.5"}.Drives(&N::m_decay),
            SoundRow{kAttributes, "Min Value", "0"}.Drives(&N::m_minValue),
            SoundRow{kAttributes, "Max Value", "1"}.Drives(&N::m_maxValue),
            SoundRow{kAttributes, "Max Clamp", "100"}.Drives(&N::m_maxClamp),
            SoundRow{kAttributes, "Spikiness", "1.0"}.Drives(&N::m_spikiness),
            SoundRow{kAttributes, "Scale", "1"}.Drives(&N::m_scale),
            SoundRow{kAttributes, "Offset", "0"}.Drives(&N::m_offset),
            SoundRow{kAttributes, "Smoothness", "0"}.Drives(&N::m_smoothness),
            SoundRow{kAttributes, "Waveform", "0"}.Kind(FXBase::kRowInt).Widget(Request::WIDGET_WAVEFORM),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // The default text gives the first band weight 1 and the other fifteen 0, which agrees with
    // the initialiser of m_bandEQ.
    AddFloatProperty(kAttributes, kBandEQ, "1,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0", m_bandEQ);
    FXBase::AddPropertyRows(*this, kMoreRows, m_node);
    // Has to follow the second table, since the property is not there to be found before it. If
    // the lookup or the cast gives null, the limit is skipped.
    if (auto* offset = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, kTimeOffset)))
        offset->SetMinValue(-1.0f);
}

void FwdBeatModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* typed = dynamic_cast<Scenegraph::FFTModifierNode*>(FXBase::SceneNodeOf(target));
    // A target that is not an FFTModifierNode leaves typed null, and the values then go to the
    // embedded node.
    Scenegraph::FFTModifierNode& node = typed ? *typed : m_node;
    node.m_operation = m_operation;
    node.m_band = m_band;
    node.SetBandWeights(m_bandEQ, kNumBands);
}

const Core::AudioAnalysisBuffer* FwdBeatModifierNode::FindSoundSource(int32_t& start) const
{
    // The qualification is needed: inside the class the member of the same name hides the free
    // function.
    return FwdFX::FindSoundSource(*this, m_soundResource, start);
}

void FwdBeatModifierNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // The call also fills m_soundStart by reference, so analysis and start are refreshed together.
    // A null result replaces the pointer of the previous update.
    m_node.m_soundAnalysis = FindSoundSource(m_node.m_soundStart);
    ShowCurrentValue(m_node.m_state.output);
    m_node.m_operation = m_operation;
}

void FwdBeatModifierNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    // Times count in hundredths here: 19 gives 0.19 and resets, 20 gives 0.2 and does not. The
    // state is cleared before the base handles the event.
    if ((type == FXBase::EVENT_TIME && event.GetTime() / 100.0 < 0.2) || type == FXBase::EVENT_OUTOFRANGE ||
        type == FXBase::EVENT_RESETSTATE)
        m_node.ResetState();
    FwdBaseModifier::OnEvent(event);
}

int FwdBeatModifierNode::OnPropertyChanged(FXBase::Property* property)
{
    // Before initialisation a band change leaves the equaliser alone, so weights set by then are
    // not overwritten by a preset.
    if (property && property->GetName() == kFrequencyBand && IsInitialised()) {
        if (auto* bands = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, kBandEQ))) {
            // Brings m_band up to date first; otherwise the preset would be that of the previous
            // choice.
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
    // Spectrum requests are tried first, then the switch, the answer table and finally the base. A
    // case that breaks out of the switch still reaches the last two.
    if (DescribeSpectrumRequest(request, kBandEQ, m_band)) return true;
    switch (request.m_code) {
    case Request::REQUEST_ANIMATABLE:
        if (Choices::IsFor(request, kOperation) || Choices::IsFor(request, kFrequencyBand)
            || Choices::IsFor(request, kChannel)) {
            request.m_animatable = false;
            return true;
        }
        break;
    case Request::REQUEST_SAMPLES: {
        request.m_samples.clear();
        m_preview.clear();
        m_node.SampleCurve(m_preview, float(request.m_sampleStart), float(request.m_sampleEnd), kPreviewPoints,
                           float(kPreviewLeadIn));
        // Starting from 0 keeps the reported maximum from going negative: samples -2, 0.5 and 3
        // give 3, while a curve wholly below zero gives 0.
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
