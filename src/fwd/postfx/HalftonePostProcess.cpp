/*
 * Replaces a colour buffer with a halftone rendering of itself. ApplyPostProcess makes sure there
 * is a shader and hands over to the base's layer handling; ProcessColourBuffer does the drawing.
 * It takes a second target of the same size and format from the cache, clears it to the background
 * and draws either one greyscale screen or four colour separations as points. A composite with the
 * input follows if the blend settings ask for it. On success the input goes back to the cache and
 * the caller's reference names the new target, while an early exit leaves the caller's buffer in
 * place.
 */
#include "fwd/postfx/HalftonePostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_halftonePostProcessParametersListed =
        Scenegraph::ListParameterTable("HalftonePostProcess", kHalftoneParameters);

BaseShader* g_halftoneEffect = nullptr;

// Screen angles and base colours of the four separations.
constexpr float kHalftoneAngles[4] = {0.785398f, -0.392699f, 0.392699f, 0.0f};
// A channel number picks the same entry in both tables: white at 45 degrees, cyan at -22.5,
// magenta at 22.5 and yellow at 0.
constexpr float kHalftoneColours[4][3] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
// More dots than this are not drawn in one frame.
constexpr double kHalftoneMaxPoints = 4294967295.0;

void HalftoneSetUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

void HalftoneSetFloat4(BaseShader* effect, const char* semantic, const float value[4])
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetRawValue(value, 4 * sizeof(float));
}

} // namespace

HalftonePostProcess::HalftonePostProcess()
{
    Scenegraph::NameParameters(*this, kHalftoneParameters);
    m_colourController.AddAcceptedType(ColourRampNode::kPrime);
    AcquireOwnEffect();
}

HalftonePostProcess::~HalftonePostProcess()
{
    // Compared while m_ownEffect still names the effect, so the base is not left with a pointer
    // whose reference is released on the next line.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_halftoneEffect);
}

BaseShader* HalftonePostProcess::AcquireOwnEffect()
{
    // Without a GPU device nothing is created and null is returned. Since m_ownEffect then stays
    // null, a later call tries again.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_halftoneEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t HalftonePostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourController);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void HalftonePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

int32_t HalftonePostProcess::GetCellSize() const
{
    const float size = m_maxPointSize.GetValue();
    // Written as a negated comparison so that NaN also ends up at the minimum, along with 0.5 and
    // negative sizes. The upper limit is applied before the cast, which keeps huge values within
    // int range; 7.9 becomes 7.
    if (!(size >= float(kMinCellSize))) return kMinCellSize;
    return int32_t(std::min(size, float(kMaxCellSize)));
}

uint32_t HalftonePostProcess::GridSize(int32_t width, int32_t cellSize)
{
    // A width of 1920 with cells of 8 gives 1921 / 8 = 240. A negative width gives 0, and a cell
    // size below 1 divides by 1.
    return uint32_t(std::max(width + 1, 0) / std::max(cellSize, 1));
}

void HalftonePostProcess::SeparationColour(uint32_t channel, bool invert, float out[3])
{
    for (int32_t k = 0; k < 3; ++k) {
        const float c = kHalftoneColours[channel & 3][k];
        // The table holds just 0 and 1, so inverting swaps them: cyan (0, 1, 1) becomes red (1, 0,
        // 0), and white becomes black.
        out[k] = invert ? std::max(1.0f - 2.0f * c, 0.0f) : c;
    }
}

bool HalftonePostProcess::NeedsComposite() const
{
    // A blend amount of 1, an alpha mode of 0 and all four channel bits set need no composite. An
    // amount of 0.5 or a channel mask of 7 does.
    return std::fabs(m_blendAmount.GetValue() - 1.0f) > 0.0001f || (m_blendModeAlpha != 0 && m_blendModeColour != 1) ||
           (m_blendChannels & 15) != 15;
}

void HalftonePostProcess::DrawScreen(BaseShader* effect, const char* technique, RenderContext* context,
                                     D3D11::RenderTarget* target, uint32_t channel, float angle, const float colour[3],
                                     uint32_t points)
{
    const float channelColour[4] = {colour[0], colour[1], colour[2], 1.0f};
    HalftoneSetUInt(effect, "CMYKCHANNEL", channel);
    effect->SetFloat("ROTANGLE", angle);
    HalftoneSetFloat4(effect, "CHANNELCOLOUR", channelColour);
    PostEffectPasses::DrawPoints(effect, technique, context, target, points);
}

void HalftonePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;

    const int32_t cell = GetCellSize();
    BindBlendParameters(effect);
    // "Max Point Size" has no Feeds entry in the parameter table, so it is set by hand. The shader
    // thus gets the same clamped whole number that the grid size is computed from.
    effect->SetFloat("MAXPOINTSIZE", float(cell));
    FeedParameters(effect, *this, kHalftoneParameters);
    effect->SetTexture("HALFTONETEXTURE", m_halftoneTexture);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    HalftoneSetFloat4(effect, "TINTCOLOUR", m_tintColour);

    const char* technique = m_halftoneTexture ? "HalftoneTextured" : "Halftone";
    if (!effect->GetTechnique(technique)) {
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
        return;
    }
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    D3D11::RenderTarget* dots = cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
    if (!dots) {
        PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
        return;
    }
    // The screens are added to what the target holds, so a recycled target has to be cleared first
    // or old contents would show through.
    dots->Clear(m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2], m_backgroundColour[3]);
    PostEffectPasses::SetFloat2(effect, "DOTTARGETSIZE", float(w), float(h));
    PostEffectPasses::SetFloat2(effect, "INVDOTTARGETSIZE", 1.0f / float(w), 1.0f / float(h));
    effect->SetInt("VIEWPORTWIDTH", w);

    const uint32_t n = GridSize(w, cell);
    HalftoneSetUInt(effect, "NUMPOINTSX", n);
    HalftoneSetUInt(effect, "NUMPOINTSY", n);
    effect->SetInt("INVERTCOLOUR", m_invertColour);
    // A grid of 240 gives a side of 240 + 120 = 360 and 129600 points. The product is formed in
    // double and clamped, because a side above 65535 would overflow 32 bits.
    const double side = double(n) + double(n / 2);
    const uint32_t points = uint32_t(std::min(side * side, kHalftoneMaxPoints));

    if (m_greyscale) {
        float colour[3];
        for (int32_t k = 0; k < 3; ++k) colour[k] = m_invertColour ? 1.0f - m_tintColour[k] : m_tintColour[k];
        DrawScreen(effect, technique, context, dots, kGreyscaleChannel, kHalftoneAngles[0], colour, points);
    } else {
        ColourRampNode* ramp = nullptr;
        for (uint32_t i = 0; i < m_colourController.GetNumLinks() && !ramp; ++i) {
            // Empty links and nodes of other types are passed over; the first colour ramp found
            // ends the search.
            Scenegraph::BaseNode* node = m_colourController.GetNode(i);
            if (node && node->IsKindOf(ColourRampNode::kTypeId)) ramp = static_cast<ColourRampNode*>(node);
        }
        if (ramp) ramp->ColourRampTexture::Update();
        for (uint32_t i = 0; i < 4; ++i) {
            float colour[3];
            SeparationColour(i, m_invertColour != 0, colour);
            // A ramp with two colours replaces channels 0 and 1, and the other two keep their
            // separation colours. Ramp colours are used as they are, even with the invert flag
            // set.
            if (ramp && i < ramp->m_numColours)
                for (int32_t k = 0; k < 3; ++k) colour[k] = ramp->m_colours[i][k];
            DrawScreen(effect, technique, context, dots, i, kHalftoneAngles[i], colour, points);
        }
    }

    if (NeedsComposite()) {
        D3D11::RenderTarget* output =
                cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
        PostEffectPasses::SetTarget(effect, "PROCESSEDBUFFER", dots);
        // Exactly one of the two targets survives as dots. After a successful draw the raw dots
        // are given back and the output takes their place; after a failed one the output is
        // returned and the uncomposited dots become the result.
        if (output && PostEffectPasses::DrawPass(effect, "CopyToScreen", GetQuadGeometry(), context, &output, 1)) {
            PostEffectPasses::GiveBack(dots);
            dots = output;
        } else if (output) {
            cache->UnlockRenderTarget(output);
        }
        PostEffectPasses::SetTarget(effect, "PROCESSEDBUFFER", nullptr);
    }
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    effect->SetTexture("HALFTONETEXTURE", nullptr);
    // The input is released after its binding is cleared, and the caller takes over the new target
    // in its place.
    cache->UnlockRenderTarget(colourBuffer);
    colourBuffer = dots;
}

} // namespace Tessarine::Fwd
