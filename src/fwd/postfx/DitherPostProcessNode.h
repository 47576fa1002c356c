#pragma once
// "Dither": reduces the layer's colour buffer to few colours. Ordered
// (Bayer 4 x 4) dithering to 4 steps per unit or to 8-bit steps in one
// pixel pass; or error diffusion (Atkinson's pattern) on the GPU to black
// and white, to the colours of a linked colour ramp, to RGB565 or to
// RGB888. Error diffusion runs as five compute dispatches over 4 x 4
// blocks (offsets (0,0), (1,0), (0,1), (1,1), then (0,0) again), each
// thread walking one block serially, with the accumulated error held in a
// borrowed structured buffer of integers. Every instance shares the effect
// "DitherShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class DitherPostProcessNode : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "DitherShader.fx";
    static constexpr int32_t kModeOrdered = 0;
    static constexpr int32_t kModeErrorDiffusion = 1;
    static constexpr int32_t kModeRGB565 = 2;
    static constexpr int32_t kModeRGB888 = 3;
    static constexpr int32_t kModeOrdered8Bit = 4;
    // Error-diffusion blocks are 4 x 4 pixels; a thread group of 8 x 8
    // threads covers 64 x 64 pixels in one dispatch.
    static constexpr int32_t kBlockSize = 4;
    static constexpr uint32_t kGroupPixels = 64;
    static constexpr uint32_t kDispatchCount = 5;

    DitherPostProcessNode();
    ~DitherPostProcessNode() override;

    Scenegraph::BaseNode* CreateClone() override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The compute and output techniques of an error-diffusion mode, given
    // whether a palette with colours is linked.
    static void ErrorTechniques(int32_t mode, bool palette, const char*& compute, const char*& output);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_colourSource{"Colour Source", 1000};
    int32_t m_mode = kModeOrdered;
    int32_t m_secondValue = 4; // kept for the document; no pass reads it
    int32_t m_levelCount = 4;

private:
    BaseShader* AcquireOwnEffect();
    bool ErrorDiffuse(BaseShader* effect, D3D11::RenderTarget*& colourBuffer, RenderContext* context, bool palette);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

// "Mode" of the dither and the dot matrix effects.
inline constexpr Scenegraph::PropertyChoice kDitherModeChoices[] = {{0, "Bayer (Ordered)"},
                                                                    {1, "Atkinson (Error Diffusion)"},
                                                                    {2, "RGB 565 Error Diffusion"},
                                                                    {3, "HDR to RGB888 Error Diffusion"},
                                                                    {4, "HDR to RGB888 Bayer (Ordered)"}};

struct DitherPostProcessNodeType : Scenegraph::NodeTypeDeclaration<DitherPostProcessNode> {
    using N = DitherPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"FE22F717-679D-4BDD-88BC-2EFA48ECE808",
                                                            "Dither",
                                                            "Dither",
                                                            "Post-FX::Distortion",
                                                            0x808080,
                                                            "FwdDitherPostProcess"};
    static constexpr PostFxShape kShape{.m_active = true}; // "Active" ahead of the rows
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kDitherModeChoices)};
};

} // namespace Tessarine::Fwd
