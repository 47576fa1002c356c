/*
 * Runs the pass shared by both glitches: copy the image to a texture, rework it line by line, then
 * draw the result into a new target. ProcessColourBuffer in the base class owns the whole
 * sequence; a derived class supplies its effect and, through BindLineParameters, the values that
 * effect needs. m_direction selects the technique, the shape of the dispatch and, for
 * BadDigitalPostProcess, the length its fractions refer to.
 */
#include "fwd/postfx/LineGlitchPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_lineGlitchPostProcessParametersListed =
        Scenegraph::ListParameterTable("DataMoshPostProcess", kDataMoshPostProcessParameters)
        && Scenegraph::ListParameterTable("BadDigitalPostProcess", kBadDigitalPostProcessParameters);

// Each concrete class has its own slot, as the two use different effect files. The base
// constructor takes the slot by reference, so instances of one class work on the same pointer.
BaseShader* g_dataMoshEffect = nullptr;
BaseShader* g_badDigitalEffect = nullptr;

} // namespace

LineGlitchPostProcess::LineGlitchPostProcess(BaseShader*& shared, const char* effectName)
    : m_ownEffect(shared, effectName)
{
    m_ownEffect.Acquire();
}

LineGlitchPostProcess::~LineGlitchPostProcess()
{
    // Cleared here because m_ownEffect is gone by the time the base destructor runs.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void LineGlitchPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void LineGlitchPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    if (width == 0 || height == 0) return;

    BindBlendParameters(effect);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    effect->SetInt("RENDERTARGETWIDTH", int32_t(width));
    effect->SetInt("RENDERTARGETHEIGHT", int32_t(height));
    BindLineParameters(effect, width, height);

    const bool columns = m_direction == kColumns;
    D3D11::ShaderTechnique* line = effect->GetTechnique(columns ? "SortVert" : "SortHoriz");
    D3D11::ShaderTechnique* copy = effect->GetTechnique("CopyImages");
    // Checking the three techniques before borrowing the texture means this exit has just the
    // input to unbind.
    if (!line || !copy || !effect->GetTechnique("ApplyToScreen")) {
        effect->SetTexture("INPUTBUFFER", nullptr);
        return;
    }
    const Platform::Gpu::Format format = colourBuffer->GetFormat();
    D3D11::Texture* lines = cache->GetTexture(width, height, format, format, 1, true, format);
    if (!lines) {
        effect->SetTexture("INPUTBUFFER", nullptr);
        return;
    }
    PostEffectPasses::SetUAV(effect, "RWOUTPUTBUFFER", lines);
    // The copy must come first; run after the line pass, it would overwrite the reworked lines.
    effect->SetTechnique(copy);
    // The + 1 covers the remainder the division drops: at 8 pixels a group, 1084 rows need 135 + 1
    // groups. An exact multiple gets one group more than it needs.
    effect->DispatchAllPasses(*context, width / 8 + 1, height / 8 + 1, 1);
    effect->SetTechnique(line);
    // One group per line: a 1920 x 1080 image takes 1920 groups for columns and 1080 for rows.
    if (columns) effect->DispatchAllPasses(*context, width, 1, 1);
    else effect->DispatchAllPasses(*context, 1, height, 1);
    // The texture has to leave its write slot before it can be read as OUTPUTBUFFER.
    PostEffectPasses::SetUAV(effect, "RWOUTPUTBUFFER", static_cast<D3D11::Texture*>(nullptr));

    effect->SetTexture("OUTPUTBUFFER", lines);
    DrawIntoNewTarget(effect, "ApplyToScreen", colourBuffer, context);
    effect->SetTexture("OUTPUTBUFFER", nullptr);
    effect->SetTexture("INPUTBUFFER", nullptr);
    // Returned last, once the draw has read it and it is no longer bound.
    cache->UnlockCacheEntry(cache->GetTextureList(), lines);
}

// ---- pixel sorting

DataMoshPostProcess::DataMoshPostProcess() : WithParameters(g_dataMoshEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kDataMoshPostProcessParameters);
}

// The size goes unused because the threshold is a brightness, not a length.
void DataMoshPostProcess::BindLineParameters(BaseShader* effect, uint32_t, uint32_t)
{
    FeedParameters(effect, *this, kDataMoshPostProcessParameters);
}

// ---- bad digital

BadDigitalPostProcess::BadDigitalPostProcess() : WithParameters(g_badDigitalEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kBadDigitalPostProcessParameters);
}

// Cuts towards zero: 0.25 of 1366 pixels is 341.5 and gives 341, while -0.25 gives -341. The
// negated comparison also catches NaN, which becomes 0.
int32_t BadDigitalPostProcess::PixelsOf(float fraction, uint32_t lineLength)
{
    const double pixels = std::trunc(double(float(lineLength) * fraction));
    // Out-of-range values saturate rather than wrap.
    if (!(pixels > -2147483648.0)) return pixels != pixels ? 0 : INT32_MIN;
    // Double holds this limit exactly, which float cannot, so what reaches the cast fits an
    // int32_t; casting a value outside the range would be undefined.
    if (pixels > 2147483647.0) return INT32_MAX;
    return int32_t(pixels);
}

void BadDigitalPostProcess::BindLineParameters(BaseShader* effect, uint32_t width, uint32_t height)
{
    // A column is as long as the image is high: at 1920 x 1080 a fraction of 0.5 means 540 pixels
    // for columns and 960 for rows.
    const uint32_t length = m_direction == kColumns ? height : width;
    // Feeds the break threshold; the other three entries name no shader semantic, as they must
    // first become pixel counts below.
    FeedParameters(effect, *this, kBadDigitalPostProcessParameters);
    effect->SetInt("MINEFFECTPIXEL", PixelsOf(m_breakPosMin.GetValue(), length));
    effect->SetInt("MAXEFFECTPIXEL", PixelsOf(m_breakPosMax.GetValue(), length));
    effect->SetInt("MAXREPEATLENGTH", PixelsOf(m_maxRepeatLength.GetValue(), length));
}

} // namespace Tessarine::Fwd
