#pragma once
// "FFT Texture": the node type of the sound spectrum generator. Besides the
// generator base's properties it names the sound to follow (a sound
// resource, else the first sound playing in its scene), the channel, the
// per-band gains ("Band EQ") and the follower's settings, which it binds to
// the run-time node's envelopes; every frame it hands the run-time node the
// sound's analysis and start.

#include "fwd/generators/FFTTextureGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::FwdFX {

// Its sixteen band gains (more channels than a row keeps) sit between its
// two tables, so the type declares and applies the tables itself.
// A document-side class: answers of its own (DescribeProperty), events of its own, an update step of its own, values it keeps itself, an apply step of its own.
class FwdFFTTextureGeneratorNode : public GeneratorTypeOf<FwdFFTTextureGeneratorNode, Fwd::FFTTextureGeneratorNode> {
public:
    static constexpr const char* kClassId = "36AB9419-D63A-4C7E-B09E-5DC09B8EE2CB";
    // Preview curves: samples over the asked span and samples before it.
    static constexpr int32_t kPreviewSamples = 1000;
    static constexpr int32_t kPreviewPreRoll = 200;

    FwdFFTTextureGeneratorNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // The analysis to follow and its start (hundredths): the "Sound"
    // resource's, else the first sound playing in the node's scene; null
    // when there is none.
    const Core::AudioAnalysisBuffer* FindSoundSource(int32_t& start) const;

private:
    FXBase::Resource* m_soundResource = nullptr;
    float m_bandEQ[16] = {};
    // The rows before and after the band gains, applied to the spectrum
    // generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::FFTTextureGeneratorNode, FwdFFTTextureGeneratorNode>* m_source = nullptr;
    FXBase::PropertyRowsOf<Fwd::FFTTextureGeneratorNode, FwdFFTTextureGeneratorNode>* m_follower = nullptr;
};

} // namespace Tessarine::FwdFX
