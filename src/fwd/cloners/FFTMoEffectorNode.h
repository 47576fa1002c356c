#pragma once
// The FFT effector: moves, turns and scales clones by a sound's spectrum.
// Every frame it reads 32 moments of the sound's 16-band history into its
// spectrum lookup (SpectrumLookup), runs the level follower over them in
// 4 ms steps and uploads the texture; each clone then looks it up at its
// falloff-space position (mapped as the sine effector's "Direction"), so
// that clones along x follow the bands and clones along z the recent past.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/SpectrumLookup.h"
#include "scenegraph/OncePerFrame.h"

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::Scenegraph {

class FFTMoEffectorNode : public WithParameters<FFTMoEffectorNode, BaseMoEffectorNode> {
public:
    static constexpr uint32_t kPrime = 1949;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);

    FFTMoEffectorNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Sound", then the base's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The randomise effector's CPU form.
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;
    // min(count, 16) values into the band weights.
    void SetBandWeights(const float* values, int32_t count);

    NodeInput m_sound{"Sound", 1};
    // The analysis the node type found for this frame (not owned) and where
    // that sound starts on the timeline (hundredths of a second).
    const Core::AudioAnalysisBuffer* m_soundSource = nullptr;
    int32_t m_soundStart = 0;
    int32_t m_scaleBias = 0;
    int32_t m_absoluteValue = 0;
    int32_t m_direction = 0; // as the sine effector's
    int32_t m_channel = 0;   // 0 both, 1 left, anything else right
    int32_t m_frequencyBand = 0; // below 0: every band weighs 1
    float m_bandWeights[Fwd::SpectrumLookup::kBands] = {1.0f};
    Fwd::SpectrumLookup m_spectrum;
};

// The spectrum lookup names its own envelopes: the FFT deformer shares it.
inline constexpr Parameter<FFTMoEffectorNode> kFFTMoEffectorNodeParameters[] = {
        ListedBlock<FFTMoEffectorNode, &FFTMoEffectorNode::m_spectrum>(),
};
constexpr const auto& ParametersOf(const FFTMoEffectorNode*) { return kFFTMoEffectorNodeParameters; }

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class FFTMoEffectorNode : public Scenegraph::FFTMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // The base's update (the running clock), then the frame's spectrum.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // The frame's spectrum only. A node both updated and processed in a
    // frame reads and steps its spectrum once.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    // Reads the rows at the context's time, runs the frame's follower steps
    // and uploads the lookup texture. The node type's sound is read from
    // its start: rows before it are silent.
    void UpdateSpectrum(const Scenegraph::RenderContext* context);
    // Zeros the follower's state.
    void ClearSpectrum() { m_spectrum.Clear(); }

private:
    // UpdateSpectrum unless the spectrum already stepped at this frame's time.
    void UpdateSpectrumOnce(const Scenegraph::RenderContext* context);

    Scenegraph::OncePerFrame m_frame;
};

} // namespace Tessarine::Fwd
