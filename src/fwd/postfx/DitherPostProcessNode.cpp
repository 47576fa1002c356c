/*
 * Reduces the colour buffer's colours in one of two ways, chosen by m_mode. Ordered modes need a
 * single draw; the others go through ErrorDiffuse, where compute dispatches fill two borrowed
 * buffers that a final draw turns into the new image. ProcessColourBuffer binds the input and
 * palette for either route and unbinds them at the end, whether or not the diffusion succeeded.
 * The effect is shared between instances, so values left on it by one node can be seen by another.
 */
#include "fwd/postfx/DitherPostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"

#include <string_view>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_ditherEffect = nullptr;

void SetDitherUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

void SetDitherTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

} // namespace

DitherPostProcessNode::DitherPostProcessNode()
{
    m_colourSource.AddAcceptedType(ColourRampNode::kPrime);
    AcquireOwnEffect();
}

DitherPostProcessNode::~DitherPostProcessNode()
{
    // The alias goes before the reference does, so the base destructor is not left with a stale
    // shader pointer.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_ditherEffect);
}

BaseShader* DitherPostProcessNode::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_ditherEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

Scenegraph::BaseNode* DitherPostProcessNode::CreateClone() { return new DitherPostProcessNode(); }

void DitherPostProcessNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // An inactive node skips the base Render entirely. ProcessColourBuffer tests again because it
    // is public and can be reached without this call.
    if (IsEffectActive()) BasePostProcessNode::Render(context, manager);
}

int32_t DitherPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourSource);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void DitherPostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void DitherPostProcessNode::ErrorTechniques(int32_t mode, bool palette, const char*& compute, const char*& output)
{
    // The two RGB modes are tested before the palette, so a linked ramp does not change their
    // techniques. The names are chosen as a pair because the output technique reads what the
    // compute technique wrote.
    if (mode == kModeRGB565) {
        compute = "ProcessDitherBlockRGB565";
        output = "ErrorDitherOutputResultRGB565";
    } else if (mode == kModeRGB888) {
        compute = "ProcessDitherBlockRGB888";
        output = "ErrorDitherOutputResultRGB888";
    } else if (palette) {
        compute = "ProcessDitherBlockPalette";
        output = "ErrorDitherOutputResultPalette";
    } else {
        compute = "ProcessDitherBlock";
        output = "ErrorDitherOutputResult";
    }
}

void DitherPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;

    SetDitherTexture(effect, "INPUTBUFFER", colourBuffer->GetTexture());
    // The palette: the first link, when it is a colour ramp with colours.
    ColourRampNode* ramp = nullptr;
    if (m_colourSource.GetNumLinks() > 0) {
        Scenegraph::BaseNode* node = m_colourSource.GetNode(0);
        // The kind check is what makes the static_cast valid; a node of another type leaves ramp
        // null, as if nothing were linked.
        if (node && node->IsKindOf(ColourRampNode::kTypeId)) ramp = static_cast<ColourRampNode*>(node);
    }
    uint32_t paletteColours = 0;
    D3D11::Texture* paletteTexture = nullptr;
    if (ramp) {
        // The qualified name calls this base version directly, without virtual dispatch. It runs
        // before the texture is fetched, so the palette reflects the update.
        ramp->ColourRampTexture::Update();
        paletteTexture = ramp->GetPaletteTexture();
        // Without a texture the count is forced to 0, which makes the error diffusion mode fall
        // back to black and white.
        paletteColours = paletteTexture ? ramp->m_numColours : 0;
    }
    // Set even when null, so that no palette from an earlier draw stays on the shared effect.
    SetDitherTexture(effect, "PALETTETEXTURE", paletteTexture);
    SetDitherUInt(effect, "NUMPALETTECOLOURS", paletteColours);
    BindBlendParameters(effect);

    // Any value other than the two ordered modes takes the diffusion route, and ErrorTechniques
    // treats an unknown one like kModeErrorDiffusion.
    if (m_mode == kModeOrdered || m_mode == kModeOrdered8Bit) {
        effect->SetFloat("LEVELCOUNT", float(m_levelCount));
        DrawIntoNewTarget(effect, m_mode == kModeOrdered ? "OrderedDither" : "OrderedDitherHDR", colourBuffer,
                          context, nullptr, 1);
    } else {
        ErrorDiffuse(effect, colourBuffer, context, paletteColours > 0);
    }
    // The input may go back to the cache: it must not stay bound.
    SetDitherTexture(effect, "INPUTBUFFER", nullptr);
    SetDitherTexture(effect, "PALETTETEXTURE", nullptr);
}

// Returns false with colourBuffer unchanged when a technique, the cache or either buffer is
// unavailable; otherwise it returns the result of the final draw. The caller ignores the value.
bool DitherPostProcessNode::ErrorDiffuse(BaseShader* effect, D3D11::RenderTarget*& colourBuffer,
                                         RenderContext* context, bool palette)
{
    const char* computeName = nullptr;
    const char* outputName = nullptr;
    ErrorTechniques(m_mode, palette, computeName, outputName);
    D3D11::ShaderTechnique* compute = effect->GetTechnique(computeName);
    D3D11::ShaderTechnique* output = effect->GetTechnique(outputName);
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!compute || !output || !cache) return false;

    const uint32_t w = colourBuffer->GetWidth(), h = colourBuffer->GetHeight();
    // Compares the text of the name set by ErrorTechniques, so renaming that technique means
    // changing both places. Black and white keeps one error value per pixel and the rest keep
    // three: a 100 x 50 image needs 5000 or 15000 elements.
    const bool blackAndWhite = std::string_view(computeName) == "ProcessDitherBlock";
    D3D11::StructuredBuffer* errors = cache->GetStructuredBuffer(w * h * (blackAndWhite ? 1u : 3u), 4, false, false);
    D3D11::StructuredBuffer* results = cache->GetStructuredBuffer(w * h, 4, false, false);
    bool done = false;
    if (errors && results) {
        // Buffers borrowed from the cache may hold old contents, and errors accumulate across the
        // dispatches, so both must start from zero.
        errors->ClearUnorderedAccessView(0);
        results->ClearUnorderedAccessView(0);
        PostEffectPasses::SetUAV(effect, "RWDITHERERRORBUFFER", errors);
        PostEffectPasses::SetUAV(effect, "RWDITHERRESULTBUFFER", results);
        SetDitherUInt(effect, "INPUTIMAGEWIDTH", w);
        SetDitherUInt(effect, "INPUTIMAGEHEIGHT", h);
        effect->SetInt("BLOCKSIZE", kBlockSize);
        {
            GpuMarker marker("ErrorDiffusionDither");
            // Rounds up so that a partly covered edge still gets a group: 1080 rows give (1080 +
            // 63) / 64 = 17 groups, covering 1088.
            const uint32_t groupsX = (w + kGroupPixels - 1) / kGroupPixels;
            const uint32_t groupsY = (h + kGroupPixels - 1) / kGroupPixels;
            for (uint32_t pass = 0; pass < kDispatchCount; ++pass) {
                // The two low bits of pass select the block offset. Pass 2 gives (0,1), and pass
                // 4, binary 100, has both bits clear and so returns to (0,0).
                effect->SetInt("BLOCKOFFSETX", int32_t(pass & 1u));
                effect->SetInt("BLOCKOFFSETY", int32_t((pass >> 1) & 1u));
                if (effect->SetTechnique(compute)) effect->DispatchAllPasses(*context, groupsX, groupsY, 1);
            }
        }
        // Direct3D 11 does not allow a resource to be bound for unordered access and as a shader
        // input at once, so the writable views are removed before the same buffers are bound for
        // reading.
        PostEffectPasses::SetUAV(effect, "RWDITHERERRORBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        PostEffectPasses::SetUAV(effect, "RWDITHERRESULTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        effect->SetStructuredBuffer("DITHERERRORBUFFER", errors);
        effect->SetStructuredBuffer("DITHERRESULTBUFFER", results);
        done = DrawIntoNewTarget(effect, output, colourBuffer, context, nullptr, 1);
        effect->SetStructuredBuffer("DITHERERRORBUFFER", nullptr);
        effect->SetStructuredBuffer("DITHERRESULTBUFFER", nullptr);
    }
    // Outside the block above, so that if just one of the two buffers was obtained it still goes
    // back to the cache.
    PostEffectPasses::GiveBack(errors);
    PostEffectPasses::GiveBack(results);
    return done;
}

} // namespace Tessarine::Fwd
