#pragma once
// The sound-spectrum lookup texture of the FFT effector and the FFT
// deformer: 16 columns for the bands of a sound's analysis, 32 rows for the
// moments of its history (row 0 the newest, each row 2 analysis blocks
// older than the one above), every value shaped by the level follower
// (threshold, range, attack and decay, spikiness, scale, clamp and
// smoothing). The owner reads the rows, runs the follower steps it wants
// and uploads the result; kernels then look clones or vertices up in it.

#include "fwd/generators/LevelFollowerEnvelopes.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class SpectrumLookup : public LevelFollowerEnvelopes {
public:
    static constexpr int32_t kBands = 16;
    static constexpr int32_t kRows = 32;
    static constexpr int32_t kValues = kBands * kRows;

    SpectrumLookup();
    ~SpectrumLookup();
    SpectrumLookup(const SpectrumLookup&) = delete;
    SpectrumLookup& operator=(const SpectrumLookup&) = delete;

    // "Scale", "Attack", "Decay", "Smoothness", "Min Value", "Max Value",
    // "Max Clamp", "Change Threshold", "Spikiness", "Time Offset",
    // "FFT Lookup Scale", in this order; returns their number.
    int32_t ListEnvelopes(Scenegraph::EnvelopeList& out);
    // The other lookup's envelopes read this one's keyframe tracks (copies
    // of a node).
    void ShareTracks(SpectrumLookup& other);
    // The follower's settings from the envelopes' current values.
    LevelFollowerSettings GetFollowerSettings() const;

    // The analysis to read: fallback, unless the first link of sound is an
    // audio node with an analysis.
    static const Core::AudioAnalysisBuffer* ChooseSource(const Core::AudioAnalysisBuffer* fallback,
                                                         const Scenegraph::NodeInput& sound);
    // The 32 rows at a time (seconds) into raw[kValues]: row r is the
    // buffer's smoothed bands (2 blocks, decay 0.2) at block F - 2r, with F
    // the block of the time rounded to hundredths. channel: 0 both, 1 the
    // first, anything else the second. All zeros without a buffer.
    static void ReadRows(const Core::AudioAnalysisBuffer* buffer, double seconds, int32_t channel,
                         const float weights[kBands], float raw[kValues]);

    // One follower step of dt seconds over the 512 values.
    void Step(float dt, const float raw[kValues]);
    // Steps of 4 ms covering a frame of dt seconds (at most one second of
    // them); nothing for dt <= 0.
    void StepFrame(float dt, const float raw[kValues]);
    // Zeros the output, follower and held values.
    void Clear();
    // Writes the output into the lookup texture, made on first use. A
    // failed lock leaves the previous contents. False without a texture.
    bool Upload();

    const float* GetOutput() const { return m_state.output; }
    const float* GetFollower() const { return m_state.follower; }
    D3D11::Texture* GetTexture() const { return m_texture; }

    Scenegraph::Envelope m_changeThreshold;
    Scenegraph::Envelope m_timeOffset; // read by nothing; kept for documents
    Scenegraph::Envelope m_lookupScale;

private:
    LevelFollowerState<kValues> m_state;
    D3D11::Texture* m_texture = nullptr;
};

// The follower's shared envelopes with the lookup's own, in listing order.
using SpectrumParameter = Scenegraph::Parameter<SpectrumLookup>;
inline constexpr SpectrumParameter kSpectrumLookupParameters[] = {
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_scale),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_attack),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_decay),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_smoothness),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_minValue),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_maxValue),
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_maxClamp),
        {&SpectrumLookup::m_changeThreshold, "Change Threshold"},
        Scenegraph::Listed<SpectrumLookup>(&SpectrumLookup::m_spikiness),
        {&SpectrumLookup::m_timeOffset, "Time Offset"},
        {&SpectrumLookup::m_lookupScale, "FFT Lookup Scale", "1"},
};

} // namespace Tessarine::Fwd
