#pragma once
// The properties of the node types that drive a spectrum lookup (the FFT
// effector and the FFT deformer): the sound to follow, its channel, the
// band weights and their presets ("Frequency Band"), the follower's
// settings and the lookup scale. A node type holds one, registers the
// properties through it, binds them into its run-time node's
// Fwd::SpectrumLookup and lets it answer the editor's questions about them.

#include "fwdfx/base/PropertyAnswers.h"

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
struct LevelFollowerEnvelopes;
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

// Binds the envelopes every level follower has to the node's properties of
// their names in group "Attributes": "Scale", "Smoothness", "Attack",
// "Decay", "Min Value", "Max Value", "Max Clamp", "Spikiness".
void BindFollowerEnvelopes(FXBase::Effect& node, Fwd::LevelFollowerEnvelopes& envelopes);

// The editor's answers about the band weights (named eqName: not
// animatable, an equaliser, enabled unless frequencyBand is "Waveform"),
// "Waveform" (not animatable) and the range of "Frequency Band"; false for
// other requests.
bool DescribeSpectrumRequest(FXBase::PropertyRequest& request, const char* eqName, int32_t frequencyBand);

class SpectrumProperties {
public:
    // eqName: the name of the sixteen band weights ("EQ Bands", "Band EQ").
    SpectrumProperties(const char* eqName, const char* eqDefault);

    // In group "Attributes", in this order: "Sound", "Channel", "Frequency
    // Band", the band weights, "Time Offset", "Change Threshold", "Attack",
    // "Decay", "Min Value", "Max Value", "Max Clamp", "Spikiness", "Scale",
    // "Smoothness", "FFT Sample Scale", "Waveform".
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
