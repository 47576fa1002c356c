#pragma once
// The FFT deformer: moves mesh vertices (or particles) with a sound. Every
// frame it reads the sound's 16-band spectrum history into its spectrum
// lookup (the same lookup and level follower as the FFT effector, one
// follower step per frame) and uploads the 16 x 32 texture; each point
// then looks its push up at its deformer-space (x, z) (or at its distance
// from the deformer's Y axis with "Radial"), damped by lattice turbulence,
// and moves along the deformer's Y axis by it times "Displacement Amount",
// clamped to "Max Displacement".

#include "fwd/cloners/SpectrumLookup.h"
#include "fwd/fields/BaseObjectDeformerNode.h"

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::Fwd {

class FFTDeformerNode : public Scenegraph::WithParameters<FFTDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4201;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "FFTDeformerShader.fx";

    FFTDeformerNode();
    ~FFTDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Sound", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base's update (the clock), then UpdateLookupTexture.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // UpdateLookupTexture only.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool NeedsNormals() const override { return true; }

    // Reads the 32 rows at the context's time (every band weighing 1), runs
    // one follower step of the frame's time step and uploads the texture.
    void UpdateLookupTexture(const Scenegraph::RenderContext* context);
    // Zeros the follower's state: the texture starts from silence again.
    void ResetHistory() { m_spectrum.Clear(); }

    Scenegraph::NodeInput m_sound{"Sound", 1};
    // The analysis the node type found for this frame (not owned).
    const Core::AudioAnalysisBuffer* m_soundSource = nullptr;
    Scenegraph::Envelope m_displacementAmount;
    Scenegraph::Envelope m_noiseAmount; // kept for documents; the push does not read it
    Scenegraph::Envelope m_maxDisplacement;
    int32_t m_radial = 0;
    int32_t m_channel = 0; // 0 both, 1 left, 2 right
    SpectrumLookup m_spectrum;

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    bool m_reportedBadValues = false; // the log line about them is written once
};

using FFTDeformerParameter = Scenegraph::Parameter<FFTDeformerNode>;
inline constexpr FFTDeformerParameter kFFTDeformerNodeParameters[] = {
        {&FFTDeformerNode::m_displacementAmount, "Displacement Amount"},
        {&FFTDeformerNode::m_noiseAmount, "Noise Amount"},
        {&FFTDeformerNode::m_maxDisplacement, "Max Displacement", "10"},
        Scenegraph::ListedBlock<FFTDeformerNode, &FFTDeformerNode::m_spectrum>(),
};
constexpr const auto& ParametersOf(const FFTDeformerNode*) { return kFFTDeformerNodeParameters; }

} // namespace Tessarine::Fwd
