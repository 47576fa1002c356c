/*
 * Implements four image effects that share one shape: Render skips a disabled node,
 * ApplyPostProcess forwards to the layer helper, and ProcessColourBuffer binds parameters and
 * textures and draws through DrawIntoNewTarget. StyliseEffect picks the effect for each of them,
 * preferring whatever is already in the node's m_shader. Sharpen first builds a blurred copy in
 * borrowed targets, pixellate chooses a pass from its settings, and dot matrix chooses a technique
 * from the tile it finds. Texture slots for the image are cleared after the draw so the shared
 * effect does not keep pointing at a frame's buffer.
 */
#include "fwd/postfx/StylisePostProcessNodes.h"

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Fwd {

namespace {

// One slot per class, handed to that class's holder, so instances share within a class but not
// across classes.
BaseShader* g_scanlineEffect = nullptr;
BaseShader* g_sharpenEffect = nullptr;
BaseShader* g_pixellateEffect = nullptr;
BaseShader* g_dotMatrixEffect = nullptr;
D3D11::Texture* g_pixellateDitherTexture = nullptr;

[[maybe_unused]] const bool g_styliseParametersListed =
        Scenegraph::ListParameterTable("VHSScanlinePostProcess", kScanlineParameters)
        && Scenegraph::ListParameterTable("SharpenPostProcess", kSharpenParameters)
        && Scenegraph::ListParameterTable("PixellatePostProcess", kPixellateParameters)
        && Scenegraph::ListParameterTable("DotMatrixPostProcess", kDotMatrixParameters);

// The effect to draw with: the node's slot, filled with the class's own
// effect when empty.
BaseShader* StyliseEffect(BaseShader*& slot, ClassEffectHolder& own)
{
    // The result is stored in the slot, so later frames reuse it; if it is still null, the next
    // call tries again.
    if (!slot) slot = own.Acquire();
    return slot;
}

void SetStyliseTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    // An effect without a variable of this semantic is left as it is, so a substituted effect need
    // not declare every texture.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

} // namespace

// ---- VHS scanlines ----

VHSScanlinePostProcess::VHSScanlinePostProcess() : m_ownEffect(g_scanlineEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kScanlineParameters);
    m_ownEffect.Acquire();
}

void VHSScanlinePostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void VHSScanlinePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void VHSScanlinePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = StyliseEffect(m_shader, m_ownEffect);
    if (!effect) return;
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kScanlineParameters);
    // The two scales have no feed in the parameter table because the effect takes them as one
    // pair.
    PostEffectPasses::SetFloat2(effect, "NOISESCALE", m_scaleX.GetValue(), m_scaleY.GetValue());
    SetStyliseTexture(effect, "INPUTBUFFER", colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, "ApplyScanlines", colourBuffer, context);
    SetStyliseTexture(effect, "INPUTBUFFER", nullptr);
}

// ---- sharpen ----

SharpenPostProcess::SharpenPostProcess() : m_ownEffect(g_sharpenEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kSharpenParameters);
    m_ownEffect.Acquire();
}

void SharpenPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void SharpenPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void SharpenPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = StyliseEffect(m_shader, m_ownEffect);
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;
    const float w = float(colourBuffer->GetWidth()), h = float(colourBuffer->GetHeight());
    const float radius = m_radius.GetValue();
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kSharpenParameters);
    // Radius is in pixels and is turned into texture units per axis: 2 on a 1920 x 1080 buffer
    // gives about 0.00104 by 0.00185.
    PostEffectPasses::SetFloat2(effect, "BLURSTEPSIZE", radius / w, radius / h);

    // The blur: horizontal then vertical, iterated.
    D3D11::RenderTarget* blurred = colourBuffer;
    if (effect->GetTechnique("BlurX") && effect->GetTechnique("BlurY")) {
        // Two rounds run input to x, x to y, y to a new x, and that to a new y. A pass never
        // writes the target it reads, and at most two borrowed targets are held at once.
        for (int32_t i = 0; i < m_blurIterations; ++i) {
            D3D11::RenderTarget* x =
                    cache->GetRenderTarget(int32_t(w), int32_t(h), colourBuffer->GetFormat(), 1);
            if (!x) break;
            PostEffectPasses::SetTarget(effect, "INPUTBUFFER", blurred);
            PostEffectPasses::DrawPass(effect, "BlurX", GetFullScreenTriangle(), context, &x, 1);
            // In the first round the source is still the caller's colour buffer, which must
            // survive for the final pass; only later rounds read a borrowed target that can go
            // back.
            if (blurred != colourBuffer) PostEffectPasses::GiveBack(blurred);
            D3D11::RenderTarget* y =
                    cache->GetRenderTarget(int32_t(w), int32_t(h), colourBuffer->GetFormat(), 1);
            // Without a second target the loop settles for the horizontal blur alone, and x stays
            // borrowed because the final pass reads it.
            if (!y) {
                blurred = x;
                break;
            }
            PostEffectPasses::SetTarget(effect, "INPUTBUFFER", x);
            PostEffectPasses::DrawPass(effect, "BlurY", GetFullScreenTriangle(), context, &y, 1);
            PostEffectPasses::GiveBack(x);
            blurred = y;
        }
    }
    // The loop leaves its last blur source bound here, so the unblurred image is bound again for
    // the final pass.
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    // Null tells the effect that no blur was made, which happens with zero iterations, a missing
    // blur technique or no first target.
    PostEffectPasses::SetTarget(effect, "BLURBUFFER", blurred != colourBuffer ? blurred : nullptr);
    DrawIntoNewTarget(effect, "ApplySharpen", colourBuffer, context);
    SetStyliseTexture(effect, "INPUTBUFFER", nullptr);
    SetStyliseTexture(effect, "BLURBUFFER", nullptr);
    if (blurred != colourBuffer) PostEffectPasses::GiveBack(blurred);
}

// ---- pixellate ----

const uint8_t PixellatePostProcess::kDitherTable[64] = {
        0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
        6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
        49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21,
};

PixellatePostProcess::PixellatePostProcess() : m_ownEffect(g_pixellateEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kPixellateParameters);
    m_ownEffect.Acquire();
    // The dither texture is shared like the effects and made only when a device exists; otherwise
    // the member stays null.
    if (D3D11::RenderDevice::GetGpuDevice())
        m_ditherTexture = TakeShared(g_pixellateDitherTexture, []() -> D3D11::Texture* {
            // The Ref owns the new texture until Detach, so a failed Create releases it on return,
            // and a successful one passes its reference to the shared slot.
            Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
            if (!texture->Create(8, 8, 1, Platform::Gpu::FORMAT_R8_UINT, false, kDitherTable, 8,
                                 Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN))
                return nullptr;
            return texture.Detach();
        });
}

PixellatePostProcess::~PixellatePostProcess() { ReleaseShared(m_ditherTexture, g_pixellateDitherTexture); }

void PixellatePostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void PixellatePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void PixellatePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = StyliseEffect(m_shader, m_ownEffect);
    if (!effect) return;
    BindBlendParameters(effect);
    // Both table entries carry a shaping function: a resolution of 0 becomes 1 and 20000 becomes
    // 16384, and a step count of 0.5 becomes 1.
    FeedParameters(effect, *this, kPixellateParameters);
    SetStyliseTexture(effect, "INPUTBUFFER", colourBuffer->GetTexture());
    effect->SetInt("QUANTISATIONMODE", m_quantisationMode);
    effect->SetInt("CRTEMULATIONENABLED", m_crtEmulation);
    SetStyliseTexture(effect, "DITHERTEXTURE", m_ditherTexture);
    // Without the mask, the pass made for the quantisation mode (it reads
    // no settings and runs no branch for the others) where the effect has it.
    static const char* const kModePasses[3] = {"ApplyPixellatePlain", "ApplyPixellateStep", "ApplyPixellateDither"};
    // The general pass is the fallback whenever no specialised one applies.
    const char* pass = "ApplyPixellate";
    // The range checks come before the lookup because the mode indexes a three-entry array whose
    // order follows the kQuantise constants. Mode 1 without the mask picks ApplyPixellateStep; the
    // same mode with the mask, or a mode of 3, keeps ApplyPixellate.
    if (m_passPerSetting && m_crtEmulation != 1 && m_quantisationMode >= 0 && m_quantisationMode < 3 &&
        effect->GetTechnique(kModePasses[m_quantisationMode]))
        pass = kModePasses[m_quantisationMode];
    DrawIntoNewTarget(effect, pass, colourBuffer, context);
    SetStyliseTexture(effect, "INPUTBUFFER", nullptr);
}

// ---- dot matrix ----

DotMatrixPostProcess::DotMatrixPostProcess() : m_ownEffect(g_dotMatrixEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kDotMatrixParameters);
    m_ownEffect.Acquire();
}

void DotMatrixPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void DotMatrixPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

D3D11::Texture* DotMatrixPostProcess::GetTileTexture()
{
    // Mip maps are requested before the texture is fetched, so the source knows of the need when
    // it is asked for its picture.
    m_tileSource.RequestMipMaps();
    if (D3D11::Texture* linked = m_tileSource.GetTexture()) return linked;
    // The stored tile's mips are rebuilt on every call, so a tile whose contents change between
    // frames stays consistent when drawn small. The pointer is not owned, so whoever set it must
    // keep the texture alive while it is set.
    if (m_tileTexture) m_tileTexture->GenerateMips(~0u);
    return m_tileTexture;
}

const char* DotMatrixPostProcess::SelectTechnique(bool hasTile) const
{
    // Without a tile the sheet flag has no effect, since there is nothing to cut tiles from.
    if (!hasTile) return "ApplyDotMatrixProcedural";
    return m_tileSheet ? "ApplyDotMatrixImageSheet" : "ApplyDotMatrixImage";
}

void DotMatrixPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = StyliseEffect(m_shader, m_ownEffect);
    if (!effect) return;
    // Fetched once, so the bound texture, the sheet settings and the chosen technique all agree on
    // whether there is a tile.
    D3D11::Texture* tile = GetTileTexture();
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kDotMatrixParameters);
    SetStyliseTexture(effect, "INPUTBUFFER", colourBuffer->GetTexture());
    SetStyliseTexture(effect, "IMAGETEXTURE", tile);
    // The mode is a pair of bits, with scale in the first component and colour in the second: 1
    // gives (0, 1), 2 gives (1, 0) and 3 gives (1, 1).
    PostEffectPasses::SetFloat2(effect, "EFFECTFACTORS", (m_mode & kModeScale) ? 1.0f : 0.0f,
                                (m_mode & kModeColour) ? 1.0f : 0.0f);
    // The same condition makes SelectTechnique choose the sheet technique, so these values are set
    // just when that technique is drawn.
    if (tile && m_tileSheet) {
        PostEffectPasses::SetFloat2(effect, "SHEETSIZE", float(m_tilesAcross), float(m_tilesDown));
        effect->SetInt("SHEETMODE", m_tileLayout);
    }
    DrawIntoNewTarget(effect, SelectTechnique(tile != nullptr), colourBuffer, context);
    SetStyliseTexture(effect, "INPUTBUFFER", nullptr);
    SetStyliseTexture(effect, "IMAGETEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
