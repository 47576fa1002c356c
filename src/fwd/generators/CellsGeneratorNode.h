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

class CellsGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "CellsGeneratorShader.fx";

    // The effect's sharpness: Hardness x 10, kept within 0.001..80.
    static float EffectHardness(float hardness);

    CellsGeneratorNode();
    ~CellsGeneratorNode() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ResetTime() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    double GetPaletteTime() const { return m_paletteTime; }

    Scenegraph::Envelope m_numPointsX{"Num Points X", 0.0f};
    Scenegraph::Envelope m_numPointsY{"Num Points Y", 0.0f};
    Scenegraph::Envelope m_numPointsZ{"Num Points Z", 0.0f};
    Scenegraph::Envelope m_hardness{"Hardness", 0.0f};
    Scenegraph::Envelope m_paletteAnimationRate{"Palette Animation Rate", 0.0f};
    int32_t m_wrapMode = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    double m_paletteTime = 0.0;
    BaseShader* m_effect = nullptr; // one reference on the class effect
};

} // namespace Tessarine::Fwd
