/*
 * Replaces the layer's image with its detected edges, tinted and blended by the effect's
 * techniques. ProcessColourBuffer picks the technique from mode and Sobel size, sets the effect's
 * variables, then runs one full-screen pass, or two for the Canny mode, through DrawPass. Each
 * pass draws into a target borrowed from the render-target cache, so a borrowed target has to be
 * either given back or handed on as the new layer image. The effect is shared by the nodes of the
 * class, each holding one reference, so textures are unbound again after drawing.
 */
#include "fwd/postfx/EdgeDetectPostProcessingNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_edgeDetectEffect = nullptr;
[[maybe_unused]] const bool g_edgeDetectParametersListed =
        Scenegraph::ListParameterTable("EdgeDetectPostProcessingNode", kEdgeDetectPostProcessingNodeParameters);

const char* const kSobelTechniques[EdgeDetectPostProcessingNode::kSobelSizes] = {
        "EdgeDetectSobel3x3", "EdgeDetectSobel5x5", "EdgeDetectSobel7x7"};

} // namespace

EdgeDetectPostProcessingNode::EdgeDetectPostProcessingNode()
{
    Scenegraph::DeclareParameters(*this, kEdgeDetectPostProcessingNodeParameters);
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
    AcquireOwnEffect();
}

EdgeDetectPostProcessingNode::~EdgeDetectPostProcessingNode()
{
    // m_shader may hold the class effect without a reference of its own (ProcessColourBuffer
    // assigns it plainly), so it is cleared before the one reference in m_ownEffect goes.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_edgeDetectEffect);
}

BaseShader* EdgeDetectPostProcessingNode::AcquireOwnEffect()
{
    // Called from the constructor and again while drawing, so a node built before the device
    // exists picks the effect up later; once it is held, no second reference is taken.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
            TakeShared(g_edgeDetectEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

const char* EdgeDetectPostProcessingNode::SobelTechnique(int32_t size)
{
    return size >= 0 && size < kSobelSizes ? kSobelTechniques[size] : nullptr;
}

D3D11::RenderTarget* EdgeDetectPostProcessingNode::DrawPass(BaseShader* effect, const char* technique,
                                                            RenderContext* context, uint32_t width, uint32_t height,
                                                            Platform::Gpu::Format format)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    BaseGeometry* quad = GetQuadGeometry();
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    // Checked before anything is borrowed, so this return has nothing to give back.
    if (!cache || !quad || !selected) return nullptr;
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);
    if (!target) return nullptr;
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return nullptr;
    }
    effect->SetTechnique(selected);
    quad->Render(context, effect);
    device->PopRenderTargets();
    return target;
}

void EdgeDetectPostProcessingNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    // Modes and sizes outside the tables leave the image as it is.
    const char* single = m_mode == kModeSimple  ? "EdgeDetect"
                         : m_mode == kModeSobel ? SobelTechnique(m_sobelSize)
                                                : nullptr;
    // Canny has no single technique and goes on with a null here; mode 1 with a Sobel size of 3
    // also gives null, but returns before any shader variable is set.
    if (!single && m_mode != kModeCanny) return;

    BindBlendParameters(effect);
    // The colour rows of the parameter table name no shader variable, so the tint is packed and
    // set by hand.
    const float tint[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), m_colourA.GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TINTCOLOUR")) p->SetFloat4(tint);
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGESIZE")) p->SetUInt2(width, height);
    FeedParameters(effect, *this, kEdgeDetectPostProcessingNodeParameters);
    effect->SetInt("KERNELWIDTH", m_kernelWidth);
    D3D11::Texture* input = colourBuffer->GetTexture();

    D3D11::RenderTarget* output = nullptr;
    if (single) {
        effect->SetTexture("INPUTTEXTURE", input);
        output = DrawPass(effect, single, context, width, height, colourBuffer->GetFormat());
    } else {
        effect->SetTexture("INPUTTEXTURE", input);
        // The gradient is signed and has two components; an 8-bit unsigned format would cut its
        // negative half to zero, hence the two-channel float target.
        D3D11::RenderTarget* gradient =
            DrawPass(effect, "EdgeDetectSobelXY", context, width, height, Platform::Gpu::FORMAT_R16G16_FLOAT);
        if (gradient) {
            effect->SetTexture("INPUTTEXTURE", gradient->GetTexture());
            effect->SetTexture("EDGETEXTURE", input);
            output = DrawPass(effect, "NonMaximalSupressEdges", context, width, height,
                              Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
            // The gradient is unbound before it returns to the cache, where a later pass may
            // borrow it as a target.
            effect->SetTexture("INPUTTEXTURE", nullptr);
            effect->SetTexture("EDGETEXTURE", nullptr);
            GiveBackTarget(gradient);
        }
    }
    // The input may go back to the cache: it must not stay bound.
    effect->SetTexture("INPUTTEXTURE", nullptr);
    ReplaceWith(colourBuffer, output);
}

} // namespace Tessarine::Fwd
