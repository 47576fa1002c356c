#pragma once
// "Apply Colour LUT": recolours the layer through a colour look-up table
// from a ".cube" file: per channel through a 1D table, or as a whole
// through a 3D table with tetrahedral interpolation. The image is taken
// into the table's working space first (gamma 2.2 or linear, from what the
// layer holds now) and back afterwards; the result is mixed with the input
// by the common blend. The table is not owned: the document node sets it
// every frame.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"

namespace Tessarine::Fwd {

class CubeLUTFile;

class ColourLUTPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "ColourLUTPostProcessShader.fx";
    static constexpr int32_t kGammaWorkingSpace = 0;
    static constexpr int32_t kLinearWorkingSpace = 1;

    ColourLUTPostProcess();
    ~ColourLUTPostProcess() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The power that takes the layer into the table's space: while the
    // layer still holds linear colour (linear-to-gamma pending in a frame
    // with linear-space lighting) 1/2.2 for a gamma table and 1 for a
    // linear one, else 1 and 2.2.
    static float ColourSpacePower(int32_t workingSpace, bool layerHoldsLinear);

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    int32_t m_workingColourSpace = kGammaWorkingSpace;
    CubeLUTFile* m_lutFile = nullptr; // not owned

private:
    ClassEffectHolder m_ownEffect;
};

} // namespace Tessarine::Fwd
