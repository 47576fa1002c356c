#pragma once
// The properties of the node types that drive a spectrum lookup (the FFT
// effector and the FFT deformer): the sound to follow, its channel, the
// band weights and their presets ("Frequency Band"), the follower's
// settings and the lookup scale. A node type holds one, registers the
// properties through it, binds them into its run-time node's
// Fwd::SpectrumLookup and lets it answer the editor's questions about them.

#include "fwd/generators/LevelFollowerEnvelopes.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::FXBase {
class Effect;
class Event;
class Property;
class PropertyRequest;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class SpectrumLookup;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

// "Frequency Band" values past the single bands.
inline constexpr int32_t kFrequencyBandWaveform = -1;
inline constexpr int32_t kFrequencyBandBass = 16;
inline constexpr int32_t kFrequencyBandMid = 17;
inline constexpr int32_t kFrequencyBandTreble = 18;

// -1 "Waveform", 0 "Band 0" ... 15 "Band 15", 16 "Bass Bands", 17 "Mid
// Bands", 18 "Treble Bands".
const std::vector<PropertyChoice>& FrequencyBandChoices();
// The sixteen band weights of a "Frequency Band" choice: 1 on a single
// band; the bass, mid and treble ranges with soft edges; all 0 for the
// waveform and values outside the list.
void FrequencyBandPreset(int32_t band, float weights[16]);

// The sound channel a spectrum follows, and the sound resources it takes.
inline constexpr PropertyChoice kSoundChannels[] = {{0, "Stereo"}, {1, "Left"}, {2, "Right"}};
extern const char* const kSoundResourceTypes[];

// The envelopes every level follower has, each a property of group
// "Attributes" of the name kFollowerSettings gives.
enum class FollowerSetting : uint8_t { kScale, kSmoothness, kAttack, kDecay, kMinValue, kMaxValue, kMaxClamp, kSpikiness };
struct FollowerSettingEnvelope {
    const char* m_name;
    Scenegraph::Envelope Fwd::LevelFollowerEnvelopes::*m_envelope;
};
// In FollowerSetting order.
inline constexpr FollowerSettingEnvelope kFollowerSettings[] = {
        {"Scale", &Fwd::LevelFollowerEnvelopes::m_scale},
        {"Smoothness", &Fwd::LevelFollowerEnvelopes::m_smoothness},
        {"Attack", &Fwd::LevelFollowerEnvelopes::m_attack},
        {"Decay", &Fwd::LevelFollowerEnvelopes::m_decay},
        {"Min Value", &Fwd::LevelFollowerEnvelopes::m_minValue},
        {"Max Value", &Fwd::LevelFollowerEnvelopes::m_maxValue},
        {"Max Clamp", &Fwd::LevelFollowerEnvelopes::m_maxClamp},
        {"Spikiness", &Fwd::LevelFollowerEnvelopes::m_spikiness},
};

// The row of a follower setting for a run-time class that is a
// Fwd::LevelFollowerEnvelopes, driving the setting's envelope; the types
// that follow a level give their own order and defaults.
template <class Runtime, class Owner = FXBase::NoOwner>
constexpr FXBase::PropertyRow<Runtime, Owner> FollowerRow(FollowerSetting setting, const char* defaultText)
{
    const FollowerSettingEnvelope& s = kFollowerSettings[size_t(setting)];
    return FXBase::PropertyRow<Runtime, Owner>{"Attributes", s.m_name, defaultText}.Drives(s.m_envelope);
}

// "Time Offset" of group "Attributes" may go down to -1 (a second early).
void LetTimeOffsetStartEarly(FXBase::Effect& node);

// The editor's answers about the band weights (named eqName: not
// animatable, an equaliser, enabled unless frequencyBand is "Waveform"),
// "Waveform" (not animatable) and the range of "Frequency Band"; false for
// other requests.
bool DescribeSpectrumRequest(FXBase::PropertyRequest& request, const char* eqName, int32_t frequencyBand);

class SpectrumProperties {
public:
    // eqName: the name of the sixteen band weights ("EQ Bands", "Band EQ").
    SpectrumProperties(const char* eqName, const char* eqDefault);

    // In group "Attributes", in this order: the sound, its channel, the
    // band preset, the band weights, the time offset, the change threshold,
    // the follower's attack, decay, minimum, maximum, clamp, spikiness,
    // scale and smoothness, the lookup scale and the waveform preview. Not
    // rows: the envelopes are those of a lookup inside the run-time node,
    // which rows cannot name, and the band weights have more channels than
    // a row keeps.
    void Register(FXBase::Effect& node);
    // The follower's envelopes bound to their properties ("FFT Sample
    // Scale" to "FFT Lookup Scale").
    void BindEnvelopes(FXBase::Effect& node, Fwd::SpectrumLookup& lookup) const;
    // The analysis to follow this frame: the "Sound" resource's, else the
    // first sound playing in the node's scene; null when none.
    const Core::AudioAnalysisBuffer* FindSource(const FXBase::Effect& node) const;
    // The same, with where the sound starts on the timeline (hundredths).
    const Core::AudioAnalysisBuffer* FindSource(const FXBase::Effect& node, int32_t& start) const;
    // After a change of "Frequency Band" on an initialised node: the band
    // weights take the choice's preset.
    void OnPropertyChanged(FXBase::Effect& node, FXBase::Property* property, bool initialised);
    // A time event below 0.2 s, leaving the time range and a reset-state
    // event start the follower afresh.
    static bool ClearsHistory(const FXBase::Event& event);
    // The editor's answers about these properties; false for others.
    bool Describe(FXBase::PropertyRequest& request) const;

    const char* const m_eqName;
    const char* const m_eqDefault;
    FXBase::Resource* m_soundResource = nullptr;
    int32_t m_channel = 0;
    int32_t m_frequencyBand = 0;
    float m_bandWeights[16] = {};
    float m_timeOffset = 0.0f;
    float m_changeThreshold = 0.0f;
    float m_attack = 0.5f;
    float m_decay = 0.5f;
    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    float m_maxClamp = 5.0f;
    float m_spikiness = 1.0f;
    float m_scale = 1.0f;
    float m_smoothness = 0.0f;
    float m_lookupScale = 1.0f;
    int32_t m_waveform = 0;
};

} // namespace Tessarine::FwdFX
