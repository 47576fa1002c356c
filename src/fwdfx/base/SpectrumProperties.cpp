/*
 * Registers the spectrum settings on a node, ties them to the run-time lookup and answers the
 * editor's requests about them. Registration must come first, because binding envelopes, widening
 * the time offset and applying a band preset all find their properties by group and name. The node
 * writes values into the members of SpectrumProperties, while the envelopes of the lookup are
 * bound to the same properties separately. Editor requests go through the rules that depend on the
 * instance, then through a fixed table.
 */
#include "fwdfx/base/SpectrumProperties.h"

#include "fwd/cloners/SpectrumLookup.h"
#include "fwdfx/base/SoundSource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using F = FollowerSetting;
constexpr const char* kAttributes = "Attributes";
constexpr const char* kFrequencyBand = "Frequency Band";
constexpr const char* kWaveform = "Waveform";
constexpr const char* kSound = "Sound";
constexpr const char* kChannel = "Channel";
constexpr const char* kTimeOffset = "Time Offset";
constexpr const char* kChangeThreshold = "Change Threshold";
constexpr const char* kLookupScale = "FFT Sample Scale";

const char* NameOf(FollowerSetting setting)
{
    // The setting's value is the index into the table, so enum and table must keep the same order;
    // a row out of place would register a property under another setting's name.
    return kFollowerSettings[size_t(setting)].m_name;
}

// The follower's envelopes bound to the node's properties of their names
// (for a follower inside the run-time node, which rows cannot reach).
void BindFollowerEnvelopes(FXBase::Effect& node, Fwd::LevelFollowerEnvelopes& envelopes)
{
    // Each row holds a pointer to member, which picks the matching envelope out of this particular
    // follower. A setting added to the table is therefore bound here without more code.
    for (const FollowerSettingEnvelope& s : kFollowerSettings)
        node.BindEnvelope(kAttributes, s.m_name, 0, &(envelopes.*s.m_envelope));
}

// A weight for each band of a range preset: {first band, last band, weight}.
struct BandWeight {
    int32_t first, last;
    float weight;
};

} // namespace

// The null entry marks the end, as no count goes with the list.
const char* const kSoundResourceTypes[] = {FXBase::SoundResource::kTypeId, nullptr};

// The list is built on the first call and shared afterwards. The choices point into the strings of
// names, so names is static and is filled completely before the first c_str() is taken; growing it
// later could move the strings and leave the pointers dangling.
const std::vector<PropertyChoice>& FrequencyBandChoices()
{
    static const std::vector<PropertyChoice> choices = [] {
        static std::vector<std::string> names;
        for (int32_t band = 0; band < 16; ++band) names.push_back("Band " + std::to_string(band));
        std::vector<PropertyChoice> list = {{kFrequencyBandWaveform, kWaveform}};
        for (int32_t band = 0; band < 16; ++band) list.push_back({band, names[size_t(band)].c_str()});
        list.push_back({kFrequencyBandBass, "Bass Bands"});
        list.push_back({kFrequencyBandMid, "Mid Bands"});
        list.push_back({kFrequencyBandTreble, "Treble Bands"});
        return list;
    }();
    return choices;
}

// Clears the weights first, so a value without a preset, such as -1, leaves sixteen zeros. Bass
// gives 1, 1, 1, 0.5, 0.2 on bands 0 to 4. Neighbouring ranges share their outermost band: band 4
// has 0.2 in both bass and mid, band 10 in both mid and treble.
void FrequencyBandPreset(int32_t band, float weights[16])
{
    std::fill(weights, weights + 16, 0.0f);
    static const BandWeight kBass[] = {{0, 2, 1.0f}, {3, 3, 0.5f}, {4, 4, 0.2f}};
    static const BandWeight kMid[] = {{4, 4, 0.2f}, {5, 5, 0.5f}, {6, 8, 1.0f}, {9, 9, 0.5f}, {10, 10, 0.2f}};
    static const BandWeight kTreble[] = {{10, 10, 0.2f}, {11, 11, 0.5f}, {12, 15, 1.0f}};
    auto apply = [weights](const auto& table) {
        for (const BandWeight& w : table)
            for (int32_t b = w.first; b <= w.last; ++b) weights[b] = w.weight;
    };
    if (band >= 0 && band < 16)
        weights[band] = 1.0f;
    else if (band == kFrequencyBandBass)
        apply(kBass);
    else if (band == kFrequencyBandMid)
        apply(kMid);
    else if (band == kFrequencyBandTreble)
        apply(kTreble);
}

// Keeps only the pointers, so both texts must outlive the object, as string literals do.
SpectrumProperties::SpectrumProperties(const char* eqName, const char* eqDefault)
    : m_eqName(eqName), m_eqDefault(eqDefault)
{
}

void SpectrumProperties::Register(FXBase::Effect& node)
{
    // The addresses of members are handed to the node here, so this object must stay in place for
    // as long as the node's properties use them.
    node.AddResourceProperty(kAttributes, kSound, "0", &m_soundResource);
    node.AddIntProperty(kAttributes, kChannel, "0", &m_channel);
    node.AddIntProperty(kAttributes, kFrequencyBand, "0", &m_frequencyBand);
    node.AddFloatProperty(kAttributes, m_eqName, m_eqDefault, m_bandWeights);
    node.AddFloatProperty(kAttributes, kTimeOffset, "0.0", &m_timeOffset);
    // Has to follow the line that adds the time offset: before it the lookup would find nothing
    // and the lower limit would silently stay as it was.
    LetTimeOffsetStartEarly(node);
    node.AddFloatProperty(kAttributes, kChangeThreshold, "0", &m_changeThreshold);
    node.AddFloatProperty(kAttributes, NameOf(F::kAttack), "0.5", &m_attack);
    node.AddFloatProperty(kAttributes, NameOf(F::kDecay), "0.5", &m_decay);
    node.AddFloatProperty(kAttributes, NameOf(F::kMinValue), "0", &m_minValue);
    node.AddFloatProperty(kAttributes, NameOf(F::kMaxValue), "1", &m_maxValue);
    node.AddFloatProperty(kAttributes, NameOf(F::kMaxClamp), "5", &m_maxClamp);
    node.AddFloatProperty(kAttributes, NameOf(F::kSpikiness), "1.0", &m_spikiness);
    node.AddFloatProperty(kAttributes, NameOf(F::kScale), "1", &m_scale);
    node.AddFloatProperty(kAttributes, NameOf(F::kSmoothness), "0", &m_smoothness);
    node.AddFloatProperty(kAttributes, kLookupScale, "1", &m_lookupScale);
    node.AddIntProperty(kAttributes, kWaveform, "0", &m_waveform);
}

void LetTimeOffsetStartEarly(FXBase::Effect& node)
{
    if (auto* offset = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(kAttributes, kTimeOffset)))
        offset->SetMinValue(-1.0f);
}

void SpectrumProperties::BindEnvelopes(FXBase::Effect& node, Fwd::SpectrumLookup& lookup) const
{
    // The lookup is itself a set of follower envelopes, so the shared settings are bound through
    // that base; the three below belong to the lookup alone.
    BindFollowerEnvelopes(node, lookup);
    node.BindEnvelope(kAttributes, kChangeThreshold, 0, &lookup.m_changeThreshold);
    node.BindEnvelope(kAttributes, kTimeOffset, 0, &lookup.m_timeOffset);
    node.BindEnvelope(kAttributes, kLookupScale, 0, &lookup.m_lookupScale);
}

const Core::AudioAnalysisBuffer* SpectrumProperties::FindSource(const FXBase::Effect& node) const
{
    int32_t start = 0;
    return FindSource(node, start);
}

const Core::AudioAnalysisBuffer* SpectrumProperties::FindSource(const FXBase::Effect& node, int32_t& start) const
{
    return FindSoundSource(node, m_soundResource, start);
}

void SpectrumProperties::OnPropertyChanged(FXBase::Effect& node, FXBase::Property* property, bool initialised)
{
    // Changes before the node is initialised are ignored, so band weights that were already set
    // are not replaced by a preset.
    if (!property || !initialised || property->GetName() != kFrequencyBand) return;
    // Brings m_frequencyBand up to date from the property; without this the preset could be taken
    // from the previous choice.
    property->Evaluate(0.0f, true);
    auto* bands = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(kAttributes, m_eqName));
    if (!bands) return;
    float weights[16];
    FrequencyBandPreset(m_frequencyBand, weights);
    for (int32_t i = 0; i < 16; ++i) bands->SetChannelValue(weights[i], i);
}

bool SpectrumProperties::ClearsHistory(const FXBase::Event& event)
{
    const int32_t type = event.GetType();
    // Event times are in hundredths of a second: 19 is 0.19 s and clears the history, 20 is 0.2 s
    // and does not. Negative times clear it too.
    return (type == FXBase::EVENT_TIME && event.GetTime() / 100.0 < 0.2) || type == FXBase::EVENT_OUTOFRANGE ||
           type == FXBase::EVENT_RESETSTATE;
}

// Handles what depends on the caller's own name for the band weights or on its current band
// choice. A false result leaves the request unchanged, so the caller can go on to another source
// of answers.
bool DescribeSpectrumRequest(FXBase::PropertyRequest& request, const char* eqName, int32_t frequencyBand)
{
    using Choices = FXBase::PropertyChoices;
    const bool bands = Choices::IsFor(request, eqName);
    const bool waveform = Choices::IsFor(request, kWaveform);
    switch (request.m_code) {
    case Request::REQUEST_WIDGET_KIND:
        if (!bands) return false;
        request.m_widgetKind = Request::WIDGET_EQUALISER;
        return true;
    case Request::REQUEST_ANIMATABLE:
        if (!bands && !waveform) return false;
        request.m_animatable = false;
        return true;
    case Request::REQUEST_FLAG15:
        if (!bands && !waveform) return false;
        request.m_flag15 = false;
        return true;
    case Request::REQUEST_ENABLED:
        if (!bands) return false;
        request.m_enabled = frequencyBand != kFrequencyBandWaveform;
        return true;
    case Request::REQUEST_RANGE:
        if (!Choices::IsFor(request, kFrequencyBand)) return false;
        request.m_rangeMin = 0.0f;
        request.m_rangeMax = 28.0f;
        return true;
    default: return false;
    }
}

bool SpectrumProperties::Describe(FXBase::PropertyRequest& request) const
{
    // Built once and shared by all instances, so it may hold only constant data; the name of the
    // band weights and the current band differ between instances and are passed to
    // DescribeSpectrumRequest instead.
    static const std::vector<PropertyAnswer> answers = {
        {kChannel, Request::WIDGET_DROPDOWN, {std::begin(kSoundChannels), std::end(kSoundChannels)}, {}},
        {kFrequencyBand, Request::WIDGET_DROPDOWN, FrequencyBandChoices(), {}},
        {kWaveform, Request::WIDGET_WAVEFORM, {}, {}},
        {kSound, Request::WIDGET_NONE, {}, {FXBase::SoundResource::kTypeId}},
    };
    // Asked first, with the table as fallback: the widget of the band weights is settled here,
    // while that of "Frequency Band" gets false and finds its drop-down in the table.
    if (DescribeSpectrumRequest(request, m_eqName, m_frequencyBand)) return true;
    if (request.m_code == Request::REQUEST_SAMPLES) {
        request.m_samples.clear();
        return true;
    }
    return AnswerFromTable(request, answers);
}

} // namespace Tessarine::FwdFX
