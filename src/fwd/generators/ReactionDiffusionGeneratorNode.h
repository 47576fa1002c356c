#pragma once
// The reaction-diffusion generator: a Gray-Scott simulation on a state of
// its own (two half floats per texel, R16G16_FLOAT, each side of the output
// kept to 128..4096), shown as 1 - the substrate. Every 2D emit advances the
// simulation by one step (the first one seeds it with noise), whatever the
// frame's time step; into a volume it writes only a uniform fill. It shares
// the cells generator's values and technique names, of which it reads
// "Palette Animation Rate".

#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd {

class ReactionDiffusionGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "ReactionDiffusionGeneratorShader.fx";
    static constexpr uint32_t kMinStateSide = 128;
    static constexpr uint32_t kMaxStateSide = 4096;

    // The state's side for an output side (compared unsigned, so a negative
    // side gives the largest).
    static uint32_t StateSide(int32_t side);

    ReactionDiffusionGeneratorNode();
    ~ReactionDiffusionGeneratorNode() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The running and palette times start again; the simulation stays.
    void ResetTime() override;
    // Returns the output and the state: the next step seeds anew.
    void ReleaseFrameResources() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    double GetPaletteTime() const { return m_paletteTime; }
    D3D11::RenderTarget* GetStateTarget() const { return m_stateTarget; }

    Scenegraph::Envelope m_numPointsX{"Num Points X", 0.0f};
    Scenegraph::Envelope m_numPointsY{"Num Points Y", 0.0f};
    Scenegraph::Envelope m_numPointsZ{"Num Points Z", 0.0f};
    Scenegraph::Envelope m_hardness{"Hardness", 0.0f};
    Scenegraph::Envelope m_paletteAnimationRate{"Palette Animation Rate", 0.0f};

private:
    BaseShader* GetClassEffect();
    // One step of the simulation into a new state target.
    void Step();
    void SetParameters();

    double m_paletteTime = 0.0;
    D3D11::RenderTarget* m_stateTarget = nullptr; // borrowed from the cache
    BaseShader* m_effect = nullptr;               // one reference on the class effect
};

} // namespace Tessarine::Fwd
