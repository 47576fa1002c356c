#pragma once
// Stylising image effects, each one pixel pass over the layer's colour
// buffer mixed with the input by the common blend:
//   VHSScanlinePostProcess  darkens a grid of small cells towards their
//                           edges and brightens the whole to compensate;
//   SharpenPostProcess      unsharp mask over a separable 7-tap blur
//                           (iterated, clamped at the image edges);
//   PixellatePostProcess    square cells of the colour at their centre,
//                           optionally quantised (plain or with an 8 x 8
//                           ordered dither) and seen through a CRT mask;
//   DotMatrixPostProcess    square cells redrawn as one dot each: a
//                           procedural disc, a tile image or one tile of a
//                           tile sheet, tinted and scaled by the cell.
// Each class shares one effect among its instances.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

// Pixellate's and dot matrix's "Resolution" (cells down the screen) is held
// to 1..this: at least one cell, and past a texture's side every pixel is a
// cell of its own already (an infinite count would leave the effects none).
inline constexpr float kMaxStyliseResolution = 16384.0f;

// "Resolution" as the effects take it (not a number counts as one cell;
// the document's record of a value outside is its node type's).
inline float StyliseResolutionOf(float value)
{
    return std::isnan(value) ? 1.0f : std::clamp(value, 1.0f, kMaxStyliseResolution);
}
// Step counts below 1 (or not a number) divide by zero in the effect.
inline float StyliseAtLeastOne(float value) { return value >= 1.0f ? value : 1.0f; }

class VHSScanlinePostProcess : public Scenegraph::WithParameters<VHSScanlinePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "VHSScanlinePostProcessShader.fx";

    VHSScanlinePostProcess();

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_amount, m_scaleX, m_scaleY, m_intensity;

private:
    ClassEffectHolder m_ownEffect;
};

class SharpenPostProcess : public Scenegraph::WithParameters<SharpenPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "SharpenShader.fx";

    SharpenPostProcess();

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_amount, m_radius;
    int32_t m_blurIterations = 2;

private:
    ClassEffectHolder m_ownEffect;
};

class PixellatePostProcess : public Scenegraph::WithParameters<PixellatePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "PixellatePostProcessShader.fx";
    static constexpr int32_t kQuantiseNone = 0;
    static constexpr int32_t kQuantiseStep = 1;
    static constexpr int32_t kQuantiseDither = 2;
    // The 8 x 8 ordered-dither index table (0 ... 63), row by row.
    static const uint8_t kDitherTable[64];

    PixellatePostProcess();
    ~PixellatePostProcess() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }
    D3D11::Texture* GetDitherTexture() const { return m_ditherTexture; }

    int32_t m_quantisationMode = kQuantiseStep;
    int32_t m_crtEmulation = 0;
    // Draw the pass made for the settings (the same pixels, quicker where
    // both sides of a branch run); false: the one pass that reads them all.
    bool m_passPerSetting = true;
    Scenegraph::Envelope m_resolution, m_quantisationSteps;

private:
    ClassEffectHolder m_ownEffect;
    D3D11::Texture* m_ditherTexture = nullptr; // one reference on the shared table texture
};

class DotMatrixPostProcess : public Scenegraph::WithParameters<DotMatrixPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "DotMatrixPostProcessShader.fx";
    static constexpr int32_t kModeColour = 1;
    static constexpr int32_t kModeScale = 2;

    DotMatrixPostProcess();

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    // The tile drawn for each dot (not owned, no reference taken).
    void SetTileTexture(D3D11::Texture* texture) { m_tileTexture = texture; }
    // The linked tile source's texture when it yields one, else the stored
    // tile texture (its mip chain made first), else null.
    D3D11::Texture* GetTileTexture();
    // The technique the current tile and sheet settings select.
    const char* SelectTechnique(bool hasTile) const;

    ImageNodeInput m_tileSource{"Tile Source", 1};
    int32_t m_mode = kModeColour;
    int32_t m_tileSheet = 0;
    int32_t m_tilesAcross = 0;
    int32_t m_tilesDown = 0;
    int32_t m_tileLayout = 0;
    Scenegraph::Envelope m_resolution;

private:
    ClassEffectHolder m_ownEffect;
    D3D11::Texture* m_tileTexture = nullptr; // not owned
};

using ScanlineParameter = Scenegraph::Parameter<VHSScanlinePostProcess>;
inline constexpr ScanlineParameter kScanlineParameters[] = {
        ScanlineParameter{&VHSScanlinePostProcess::m_amount, "Amount", "1"}.Feeds("NOISEAMOUNT"),
        {&VHSScanlinePostProcess::m_scaleX, "Scale X", "0.5"},
        {&VHSScanlinePostProcess::m_scaleY, "Scale Y", "0.5"},
        ScanlineParameter{&VHSScanlinePostProcess::m_intensity, "Intensity", "1.5"}.Feeds("NOISEINTENSITY"),
};
constexpr const auto& ParametersOf(const VHSScanlinePostProcess*) { return kScanlineParameters; }

using SharpenParameter = Scenegraph::Parameter<SharpenPostProcess>;
inline constexpr SharpenParameter kSharpenParameters[] = {
        SharpenParameter{&SharpenPostProcess::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        {&SharpenPostProcess::m_radius, "Radius", "1"},
};
constexpr const auto& ParametersOf(const SharpenPostProcess*) { return kSharpenParameters; }

using PixellateParameter = Scenegraph::Parameter<PixellatePostProcess>;
inline constexpr PixellateParameter kPixellateParameters[] = {
        PixellateParameter{&PixellatePostProcess::m_resolution, "Resolution", "128"}
                .Feeds("RESOLUTION")
                .Shaped(&StyliseResolutionOf),
        PixellateParameter{&PixellatePostProcess::m_quantisationSteps, "Colour Quantisation Steps", "32"}
                .Feeds("QUANTISATIONSTEPCOUNT")
                .Shaped(&StyliseAtLeastOne),
};
constexpr const auto& ParametersOf(const PixellatePostProcess*) { return kPixellateParameters; }

using DotMatrixParameter = Scenegraph::Parameter<DotMatrixPostProcess>;
inline constexpr DotMatrixParameter kDotMatrixParameters[] = {
        DotMatrixParameter{&DotMatrixPostProcess::m_resolution, "Resolution", "128"}
                .Feeds("RESOLUTION")
                .Shaped(&StyliseResolutionOf),
};
constexpr const auto& ParametersOf(const DotMatrixPostProcess*) { return kDotMatrixParameters; }

struct VHSScanlinePostProcessType : Scenegraph::NodeTypeDeclaration<VHSScanlinePostProcess> {
    using N = VHSScanlinePostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3BA04E89-5099-49AC-AED7-6A97F322A042",
                                                            "VHS Scanlines",
                                                            "VHS Scanlines",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdVHSScanlinePostProcess"};
    static constexpr PostFxShape kShape{.m_active = true}; // "Active" ahead of the rows
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kScanlineParameters, &N::m_intensity),
            Row::Of("Attributes", kScanlineParameters, &N::m_amount),
            Row::Of("Attributes", kScanlineParameters, &N::m_scaleX),
            Row::Of("Attributes", kScanlineParameters, &N::m_scaleY),
    };
};

struct SharpenPostProcessType : Scenegraph::NodeTypeDeclaration<SharpenPostProcess> {
    using N = SharpenPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"AF779F19-A386-4CC1-8681-44D66108847A",
                                                            "Sharpen",
                                                            "Sharpen",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdSharpenPostProcess"};
    static constexpr PostFxShape kShape{.m_shaderFirst = true};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kSharpenParameters, &N::m_amount),
            Row::Of("Attributes", kSharpenParameters, &N::m_radius),
    };
};

} // namespace Tessarine::Fwd
