#pragma once
// The cells generator: a cellular pattern with one random feature point per
// grid cell ("Num Points X/Y/Z" cells per unit of the node's space) and, at
// every pixel, a smooth minimum of the distances to the feature points
// nearby ("Hardness" sharpens it towards the plain minimum): dark at the
// feature points, bright towards the cell borders. "Wrap" makes the pattern
// repeat seamlessly every 2 units. With a colour ramp the ramp is read with
// wrapping and shifted by a palette offset running at "Palette Animation
// Rate" turns per second of emitting.

#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd {

class CellsGeneratorNode : public Scenegraph::WithParameters<CellsGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "CellsGeneratorShader.fx";

    // The effect's sharpness: Hardness x 10, kept within 0.001..80.
    static float EffectHardness(float hardness);

    CellsGeneratorNode();
    ~CellsGeneratorNode() override;

    void ResetTime() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    double GetPaletteTime() const { return m_paletteTime; }

    Scenegraph::Envelope m_numPointsX, m_numPointsY, m_numPointsZ, m_hardness, m_paletteAnimationRate;
    int32_t m_wrapMode = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    double m_paletteTime = 0.0;
    BaseShader* m_effect = nullptr; // one reference on the class effect
};

// The cell-pattern parameters, the same for the cells and the
// reaction-diffusion generators.
template <class N>
inline constexpr Scenegraph::Parameter<N> kCellPatternParameters[] = {
        {&N::m_numPointsX, "Num Points X"},
        {&N::m_numPointsY, "Num Points Y"},
        {&N::m_numPointsZ, "Num Points Z"},
        Scenegraph::Parameter<N>{&N::m_hardness, "Hardness"}
                .Feeds("HARDNESS")
                .Shaped(&CellsGeneratorNode::EffectHardness),
        {&N::m_paletteAnimationRate, "Palette Animation Rate"},
        Scenegraph::Inherited<N>(&N::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
inline constexpr auto& kCellsParameters = kCellPatternParameters<CellsGeneratorNode>;
constexpr const auto& ParametersOf(const CellsGeneratorNode*) { return kCellsParameters; }

} // namespace Tessarine::Fwd
