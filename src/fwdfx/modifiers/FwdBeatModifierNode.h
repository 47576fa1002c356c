#pragma once
// "Sound Modifier": drives properties from a sound, the loudness of its
// waveform or of a weighted mix of its sixteen spectrum bands, shaped by
// attack, decay, smoothing, clamping and scaling. The sound is the "Sound"
// resource's, else the first sound its scene plays, looked up every frame;
// choosing a "Frequency Band" writes that band's (or range's) weights into
// "Band EQ".

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/modifiers/FFTModifierNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// Its properties are its own: "Current Value" comes first and its sixteen band weights stand between its two tables.
class FwdBeatModifierNode : public NodeTypeOf<FwdBeatModifierNode, FwdBaseModifier, Scenegraph::FFTModifierNode> {
public:
    static constexpr const char* kClassId = "5CE1279E-84B8-4647-A833-2FCD83D5A410";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kNumBands = Scenegraph::FFTModifierNode::kNumBands;
    // "Frequency Band" values past the single bands.
    static constexpr int32_t kWaveform = -1;
    static constexpr int32_t kBassBands = 16;
    static constexpr int32_t kMidBands = 17;
    static constexpr int32_t kTrebleBands = 18;
    // Preview curves: points over the asked span and points before it.
    static constexpr int32_t kPreviewPoints = 1000;
    static constexpr int32_t kPreviewLeadIn = 200;

    FwdBeatModifierNode();

    Scenegraph::FFTModifierNode& GetModifierNode() { return m_node; }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    // Near the start of the timeline, out of range and on a reset-state
    // event the analysis starts afresh.
    void OnEvent(FXBase::Event& event) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    // The analysis to follow and its start (hundredths); null when none.
    const Core::AudioAnalysisBuffer* FindSoundSource(int32_t& start) const;

    // The "Band EQ" weights of a "Frequency Band" choice; all 0 for the
    // waveform and for values outside the list.
    static void BandPreset(int32_t band, float weights[kNumBands]);

private:
    FXBase::Resource* m_soundResource = nullptr;
    int32_t m_operation = 0;
    float m_bandEQ[kNumBands] = {1.0f};
    int32_t m_band = 0;
    std::vector<float> m_preview; // the latest waveform preview
};

} // namespace Tessarine::FwdFX
