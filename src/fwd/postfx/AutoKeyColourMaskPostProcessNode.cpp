/*
 * Turns a layer's colour image into a colour-key mask by chaining full-target draws over borrowed
 * render targets. ProcessColourBuffer picks the key source, draws it weighted into a power-of-two
 * target, halves that repeatedly, then draws the mask from the untouched input and the small
 * image. Targets come from the device's cache, and a level goes back once the next has been drawn
 * from it. The caller's buffer is swapped only after the last draw succeeds, so the earlier exits
 * leave it as it was. The effect is shared between instances through a file-level pointer, on
 * which a node holds one reference.
 */
#include "fwd/postfx/AutoKeyColourMaskPostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

namespace {

// The flag exists only so that the table is listed during static initialisation.
[[maybe_unused]] const bool g_autoKeyColourMaskPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("AutoKeyColourMaskPostProcessNode", kAutoKeyColourMaskPostProcessNodeParameters);

// Filled by TakeShared and handed to ReleaseShared, so both must be given this same variable.
BaseShader* g_autoColourKeyEffect = nullptr;

D3D11::RenderTargetCache* AutoKeyCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void AutoKeySetFloat3(BaseShader* effect, const char* semantic, const float value[3])
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(value);
}

} // namespace

AutoKeyColourMaskPostProcessNode::AutoKeyColourMaskPostProcessNode()
{
    Scenegraph::NameParameters(*this, kAutoKeyColourMaskPostProcessNodeParameters);
    AcquireOwnEffect();
}

AutoKeyColourMaskPostProcessNode::~AutoKeyColourMaskPostProcessNode()
{
    // m_shader can point at the shared effect without a reference of its own, so it is cleared
    // before the node's reference goes.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_autoColourKeyEffect);
}

BaseShader* AutoKeyColourMaskPostProcessNode::AcquireOwnEffect()
{
    // Without a GPU device this stays null and nothing is cached, so a node built too early gets
    // its effect on a later ProcessColourBuffer call.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_autoColourKeyEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t AutoKeyColourMaskPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_keyColourSourceImage);
    out.PushBack(&m_vignetteMaskImage);
    return 2 + BaseImagePostProcessNode::GetNodeInputs(out);
}

uint32_t AutoKeyColourMaskPostProcessNode::FirstLevelSize(uint32_t sourceSize)
{
    const uint32_t half = sourceSize / 2;
    // A width of 1920 has half 960 and gives 1024; sizes 0 to 3 give 1. The cap at 2^30 keeps the
    // result positive when the caller casts it to int32_t.
    uint32_t size = 1;
    while (size < half && size < (1u << 30)) size <<= 1;
    return size;
}

D3D11::Texture* AutoKeyColourMaskPostProcessNode::LinkedImage(const ImageNodeInput& input,
                                                              const RenderContext* context)
{
    D3D11::Texture* image = nullptr;
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node) continue;
        if (!node->IsKindOf(VideoProcessingBaseNode::kTypeId) && !node->IsKindOf(RenderToTextureNode::kTypeId))
            continue;
        // A later link that yields nothing does not clear an image found earlier.
        if (D3D11::Texture* texture = ImageNodeInput::YieldOf(node, nullptr, context)) image = texture;
    }
    return image;
}

bool AutoKeyColourMaskPostProcessNode::DrawPass(BaseShader* effect, const char* technique,
                                                D3D11::RenderTarget* target, RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    BaseGeometry* geometry = GetQuadGeometry();
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!device || !target || !geometry || !selected) return false;
    // A failed push returns before the pop, which keeps the target stack balanced.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    effect->SetTechnique(selected);
    geometry->Render(context, effect);
    device->PopRenderTargets();
    return true;
}

void AutoKeyColourMaskPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = AutoKeyCache();
    if (!effect || !cache) return;

    D3D11::Texture* input = colourBuffer->GetTexture();
    D3D11::Texture* keySource = LinkedImage(m_keyColourSourceImage, context);
    if (!keySource) keySource = input;
    D3D11::Texture* vignette = LinkedImage(m_vignetteMaskImage, context);

    BindBlendParameters(effect);
    FeedParameters(effect, *this, kAutoKeyColourMaskPostProcessNodeParameters);
    effect->SetInt("OUTPUTMASK", m_outputMask);
    effect->SetInt("INVERTMASK", m_invertMask);
    // These three have no Feeds entry in the parameter table, so they reach the effect only here,
    // in the order hue, saturation, luminance.
    const float thresholds[3] = {m_hueDifference.GetValue(), m_saturationDifference.GetValue(),
                                 m_luminanceDifference.GetValue()};
    AutoKeySetFloat3(effect, "HSVTHRESHOLDS", thresholds);

    // The weighted key source, then alpha-weighted halvings while both
    // sides are at least 3.
    int32_t width = int32_t(FirstLevelSize(keySource->GetWidth()));
    int32_t height = int32_t(FirstLevelSize(keySource->GetHeight()));
    D3D11::RenderTarget* level = cache->GetRenderTarget(width, height, keySource->GetFormat(), 1);
    if (!level) return;
    effect->SetTexture("INPUTBUFFER", keySource);
    effect->SetTexture("VIGNETTETEXTURE", vignette);
    DrawPass(effect, vignette ? "CompositeVignetteImage" : "CompositeVignette", level, context);
    effect->SetTexture("VIGNETTETEXTURE", nullptr);
    // Halving stops when the shorter side reaches 2 or less: 1024 x 1024 ends at 2 x 2 after nine
    // steps, 1024 x 128 at 16 x 2 after six.
    while (width >= 3 && height >= 3) {
        width /= 2;
        height /= 2;
        D3D11::RenderTarget* next = cache->GetRenderTarget(width, height, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        // With no target to be had, the current level serves as the key image, only larger.
        if (!next) break;
        effect->SetTexture("INPUTBUFFER", level->GetTexture());
        DrawPass(effect, "DownsampleImage", next, context);
        GiveBackTarget(level);
        level = next;
    }

    const char* technique = "VisualiseColours";
    if (!m_showColours) {
        technique = "GenerateColourKeyMask";
        if (m_hsvMode == 1) {
            technique = "GenerateColourKeyMaskHSV";
            // The bound texture may belong to a level already given back, which the conversion
            // could borrow as its target.
            effect->SetTexture("INPUTBUFFER", nullptr);
            if (D3D11::RenderTarget* hsv = m_vision.ConvertRGBToHSV(level->GetTexture(), context)) {
                GiveBackTarget(level);
                level = hsv;
            }
        }
    }
    D3D11::RenderTarget* output = cache->GetRenderTarget(int32_t(colourBuffer->GetWidth()),
                                                         int32_t(colourBuffer->GetHeight()), colourBuffer->GetFormat(), 1);
    effect->SetTexture("INPUTBUFFER", input);
    effect->SetTexture("KEYCOLOURTEXTURE", level->GetTexture());
    const bool drawn = output && DrawPass(effect, technique, output, context);
    // Both inputs are unbound before their targets return to the cache, where the next borrower
    // may draw into them.
    effect->SetTexture("INPUTBUFFER", nullptr);
    effect->SetTexture("KEYCOLOURTEXTURE", nullptr);
    GiveBackTarget(level);
    if (drawn) {
        cache->UnlockRenderTarget(colourBuffer);
        colourBuffer = output;
    } else {
        GiveBackTarget(output);
    }
}

} // namespace Tessarine::Fwd
