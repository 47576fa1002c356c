/*
 * Turns the colour buffer into a list of line records with a compute pass and draws that list into
 * a cleared target from the cache, which then takes the buffer's place. ApplyPostProcess makes
 * sure there is an effect and hands over to ApplyToLayer; ProcessColourBuffer does the image work.
 * The record count travels from the buffer's counter into m_drawArguments and from there into the
 * draw, so counter reset, dispatch, count update and draw must keep that order.
 */
#include "fwd/postfx/LineDistortPostProcess.h"

#include "core/math/Colour.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_lineDistortPostProcessParametersListed =
        Scenegraph::ListParameterTable("LineDistortPostProcess", kLineDistortPostProcessParameters);

BaseShader* g_lineDistortEffect = nullptr;

} // namespace

LineDistortPostProcess::LineDistortPostProcess() : m_ownEffect(g_lineDistortEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kLineDistortPostProcessParameters);
    // Without a GPU device the node can still be built; m_drawArguments then stays null and
    // ProcessColourBuffer leaves the image as it is.
    if (D3D11::RenderDevice::GetGpuDevice()) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        // Kept after a successful Create alone, so a non-null m_drawArguments can be used without
        // a further check.
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments = arguments;
        else arguments->Release();
    }
    m_ownEffect.Acquire();
}

LineDistortPostProcess::~LineDistortPostProcess()
{
    if (m_drawArguments) m_drawArguments->Release();
    // m_ownEffect is destroyed after this body and before the base class, so the base must not be
    // left with a pointer to its effect.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void LineDistortPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void LineDistortPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !device || !cache || !m_drawArguments) return;

    FeedParameters(effect, *this, kLineDistortPostProcessParameters);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();

    // One record per grid point at most; an image under 4 pixels still gets
    // a one-record buffer.
    const uint32_t capacity = (height / 4) * (width / 4);
    // A 1920 x 1080 image gives 270 x 480 = 129600 records, about 2 MB at 16 bytes each.
    D3D11::StructuredBuffer* lines = cache->GetStructuredBuffer(capacity > 0 ? capacity : 1, kLineRecordBytes, true, false);
    if (!lines) {
        effect->SetTexture("INPUTBUFFER", nullptr);
        return;
    }
    // A cached buffer can still carry the count of an earlier use; new records would then be
    // appended behind stale ones.
    lines->ResetCounter();
    PostEffectPasses::SetUAV(effect, "RWLINEBUFFER", lines);
    // Under 32 pixels on either side the division would give zero groups. The dispatch is skipped,
    // the count stays at the reset value and no lines are drawn.
    if (D3D11::ShaderTechnique* generate = effect->GetTechnique("GenerateLines");
        generate && effect->SetTechnique(generate) && width >= 32 && height >= 32)
        effect->DispatchAllPasses(*context, width / 32, height / 32, 1);
    // Direct3D 11 does not let a resource be read while it is bound for writing, so the write view
    // goes before LINEBUFFER is set.
    PostEffectPasses::SetUAV(effect, "RWLINEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    m_drawArguments->UpdateCountBuffer(lines);
    effect->SetStructuredBuffer("LINEBUFFER", lines);

    if (effect->GetTechnique("RenderLines")) {
        D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(width), int32_t(height), colourBuffer->GetFormat(),
                                                             colourBuffer->GetSampleCount());
        if (target && device->PushRenderTargets(&target, 1, nullptr, false)) {
            device->ClearTarget(Core::Colour(0.0f, 0.0f, 0.0f, 0.0f));
            PostEffectPasses::DrawPoints(effect, "RenderLines", context, nullptr, 0, m_drawArguments);
            device->PopRenderTargets();
            // The old buffer goes back to the cache and the caller's reference now names the new
            // target. This waits until the draw is done, since INPUTBUFFER still refers to the old
            // image.
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = target;
        } else if (target) {
            // The push failed, so the unused target is returned and the caller keeps its original
            // image.
            cache->UnlockRenderTarget(target);
        }
    }
    effect->SetStructuredBuffer("LINEBUFFER", nullptr);
    effect->SetTexture("INPUTBUFFER", nullptr);
    PostEffectPasses::GiveBack(lines);
}

} // namespace Tessarine::Fwd
