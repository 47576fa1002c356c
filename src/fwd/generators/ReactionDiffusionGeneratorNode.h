#pragma once
// The reaction-diffusion generator: a Gray-Scott simulation on a state of
// its own (two half floats per texel, R16G16_FLOAT, each side of the output
// kept to 128..4096), shown as 1 - the substrate. Every 2D emit advances the
// simulation by one step (the first one seeds it with noise), whatever the
// frame's time step; into a volume it writes only a uniform fill. It shares
// the cells generator's values and technique names, of which it reads
// "Palette Animation Rate".

#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/generators/CellsGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ReactionDiffusionGeneratorNode
    : public Scenegraph::WithParameters<ReactionDiffusionGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "ReactionDiffusionGeneratorShader.fx";
    static constexpr uint32_t kMinStateSide = 128;
    static constexpr uint32_t kMaxStateSide = 4096;

    // The state's side for an output side (compared unsigned, so a negative
    // side gives the largest).
    static uint32_t StateSide(int32_t side);

    ReactionDiffusionGeneratorNode();
    ~ReactionDiffusionGeneratorNode() override;

    // The running and palette times start again; the simulation stays.
    void ResetTime() override;
    // Returns the output and the state: the next step seeds anew.
    void ReleaseFrameResources() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    double GetPaletteTime() const { return m_paletteTime; }
    D3D11::RenderTarget* GetStateTarget() const { return m_stateTarget; }

    Scenegraph::Envelope m_numPointsX, m_numPointsY, m_numPointsZ, m_hardness, m_paletteAnimationRate;

private:
    BaseShader* GetClassEffect();
    // One step of the simulation into a new state target.
    void Step();
    void SetParameters();

    double m_paletteTime = 0.0;
    D3D11::RenderTarget* m_stateTarget = nullptr; // borrowed from the cache
    BaseShader* m_effect = nullptr;               // one reference on the class effect
};

inline constexpr auto& kReactionDiffusionParameters = kCellPatternParameters<ReactionDiffusionGeneratorNode>;
constexpr const auto& ParametersOf(const ReactionDiffusionGeneratorNode*) { return kReactionDiffusionParameters; }

struct ReactionDiffusionGeneratorNodeType : Scenegraph::NodeTypeDeclaration<ReactionDiffusionGeneratorNode> {
    using N = ReactionDiffusionGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D1B510D5-B87D-4509-806C-747DBFFACA2C",
                                                            "Reaction Diffusion",
                                                            "Reaction Diffusion Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdReactionDiffusionGeneratorNode"};
    static constexpr const char* kTypeName = "Reaction Diffusion Generator";
    static constexpr auto& kRows = kCellPatternRows<N>;
};

} // namespace Tessarine::Fwd
