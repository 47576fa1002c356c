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
#include "scenegraph/NodeTypeDeclaration.h"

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
        {&N::m_numPointsX, "Num Points X", "10"},
        {&N::m_numPointsY, "Num Points Y", "10"},
        {&N::m_numPointsZ, "Num Points Z", "10"},
        Scenegraph::Parameter<N>{&N::m_hardness, "Hardness", "1"}
                .Feeds("HARDNESS")
                .Shaped(&CellsGeneratorNode::EffectHardness),
        {&N::m_paletteAnimationRate, "Palette Animation Rate"},
        Scenegraph::Inherited<N>(&N::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
inline constexpr auto& kCellsParameters = kCellPatternParameters<CellsGeneratorNode>;
constexpr const auto& ParametersOf(const CellsGeneratorNode*) { return kCellsParameters; }

// The cell-pattern properties the cells and reaction-diffusion generators
// share, driving the parameters of the same names of either generator.
template <class N>
inline constexpr Scenegraph::PropertyRow<N> kCellPatternRows[5] = {
        Scenegraph::PropertyRow<N>::Of("Attributes", kCellPatternParameters<N>, &N::m_numPointsX),
        Scenegraph::PropertyRow<N>::Of("Attributes", kCellPatternParameters<N>, &N::m_numPointsY),
        Scenegraph::PropertyRow<N>::Of("Attributes", kCellPatternParameters<N>, &N::m_numPointsZ),
        Scenegraph::PropertyRow<N>::Of("Attributes", kCellPatternParameters<N>, &N::m_hardness),
        Scenegraph::PropertyRow<N>::Of("Attributes", kCellPatternParameters<N>, &N::m_paletteAnimationRate),
};

struct CellsGeneratorNodeType : Scenegraph::NodeTypeDeclaration<CellsGeneratorNode> {
    using N = CellsGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2A97696B-5207-4A57-83B3-58A0D5A45DFC",
                                                            "Cells",
                                                            "Cells Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdCellsGeneratorNode"};
    static constexpr auto& kRows = kCellPatternRows<N>;
    static constexpr Row kMoreRows[] = {
            Row{"Attributes", "Wrap", "0"}.Copies(&N::m_wrapMode).Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
