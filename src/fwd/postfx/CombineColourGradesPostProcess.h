#pragma once
// "Combine Colour Grades": bakes the colour effects below it into one
// look-up table a frame and applies the table to the layer with one look-up
// per pixel. An image holding every colour of a 32^3 lattice (or 1,024
// greys in greyscale mode) is run through each post-process child's
// ProcessColourBuffer in child order and copied into a 32^3 volume (or a
// 1,024 x 1 table indexed by luminance); the children themselves never
// register with the layer. "Max Range" (at least 1) is the largest colour
// the table covers; the result is mixed with the input by "Blend Amount"
// alone.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class CombineColourGradesPostProcess
    : public Scenegraph::WithParameters<CombineColourGradesPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "CombineColourGradesShader.fx";
    static constexpr uint32_t kLutSize = 32;
    static constexpr uint32_t kLut1DSize = 1024;

    CombineColourGradesPostProcess();
    ~CombineColourGradesPostProcess() override;

    // Registers while enabled, then gives the previous frame's tables back.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Post-process children are only evaluated (envelopes and transforms):
    // they neither register nor draw; other children render as usual.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // Gives both tables back to the cache (also when the node leaves its
    // range).
    void ReleaseTables();
    void ReleaseFrameResources() override { ReleaseTables(); }

    // The tile layout of the 3D lattice image: starting from one tile, the
    // smaller side (width first on a tie) doubles until the tiles fit.
    static void TileLayout(uint32_t tiles, uint32_t& across, uint32_t& down);

    D3D11::VolumeTexture* GetTable3D() const { return m_table3D; }
    D3D11::Texture* GetTable1D() const { return m_table1D; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_maxRange;
    int32_t m_hdr = 0;
    int32_t m_greyscaleInputOnly = 0;

private:
    // The lattice image through the children; the processed image (a
    // borrowed target) or null.
    D3D11::RenderTarget* ProcessLattice(BaseShader* effect, const char* initialise, uint32_t width, uint32_t height,
                                        RenderContext* context);

    ClassEffectHolder m_ownEffect;
    D3D11::VolumeTexture* m_table3D = nullptr; // borrowed until the next Render
    D3D11::Texture* m_table1D = nullptr;       // borrowed until the next Render
};

inline constexpr Scenegraph::Parameter<CombineColourGradesPostProcess> kCombineColourGradesPostProcessParameters[] = {
        {&CombineColourGradesPostProcess::m_maxRange, "Max Range", "1"},
};
constexpr const auto& ParametersOf(const CombineColourGradesPostProcess*)
{
    return kCombineColourGradesPostProcessParameters;
}

struct CombineColourGradesPostProcessType : Scenegraph::NodeTypeDeclaration<CombineColourGradesPostProcess> {
    using N = CombineColourGradesPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0C421198-AA7C-4855-B254-7B3789D148BC",
                                                            "Combine Colour Grades",
                                                            "Combine Colour Grades Post Process",
                                                            "Post-FX::Colour Processing",
                                                            0x808080,
                                                            "FwdCombineColourGradesPostProcess"};
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    // Its "Shader" after its own rows.
    static constexpr Row kShadedRows[] = {
            Row{"Attributes", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row::Of("Attributes", kCombineColourGradesPostProcessParameters, &N::m_maxRange),
            Row{"Attributes", "HDR", "0"}.Copies(&N::m_hdr).Widget(kCheckBox),
            Row{"Attributes", "Greyscale Input Only", "0"}.Copies(&N::m_greyscaleInputOnly).Widget(kCheckBox),
            Row{"Attributes", "Shader", "0"}.Kind(Scenegraph::kRowResource),
    };
};

} // namespace Tessarine::Fwd
