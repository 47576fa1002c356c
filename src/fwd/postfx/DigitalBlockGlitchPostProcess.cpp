#include "fwd/postfx/DigitalBlockGlitchPostProcess.h"

#include "core/math/Random.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_digitalBlockGlitchPostProcessParametersListed =
        Scenegraph::ListParameterTable("DigitalBlockGlitchPostProcess", kDigitalBlockGlitchPostProcessParameters)
        && Scenegraph::ListParameterTable("DigitalChromaGlitchPostProcess", kDigitalChromaGlitchPostProcessParameters);

BaseShader* g_colourBlocksEffect = nullptr;
BaseShader* g_chromaGlitchEffect = nullptr;
namespace Gpu = Platform::Gpu;

void BlockGlitchSetUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// A block-info texture of the grid, cleared to 0.
D3D11::Texture* BlockGlitchInfoTexture(D3D11::RenderTargetCache& cache, uint32_t width, uint32_t height,
                                       Gpu::Format format)
{
    D3D11::Texture* texture = cache.GetTexture(width, height, format, format, 1, true, format);
    if (texture) texture->ClearUnorderedAccessView(0);
    return texture;
}

} // namespace

DigitalBlockGlitchPostProcess::DigitalBlockGlitchPostProcess(BaseShader*& shared, const char* effectName, bool chroma)
    : m_chroma(chroma), m_ownEffect(shared, effectName), m_vision(std::make_unique<VisionProcessingUtils>())
{
    Scenegraph::DeclareParameters(*this, kDigitalBlockGlitchPostProcessParameters);
    if (D3D11::RenderDevice::GetGpuDevice()) m_generator = new D3D11::GenerateDrawCall();
    m_ownEffect.Acquire();
}

DigitalBlockGlitchPostProcess::~DigitalBlockGlitchPostProcess()
{
    ReleaseFrameResources();
    if (m_arguments) m_arguments->Release();
    if (m_generator) m_generator->Release();
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

int32_t DigitalBlockGlitchPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_blockImage);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void DigitalBlockGlitchPostProcess::ReleaseFrameResources()
{
    PostEffectPasses::GiveBack(m_holdTarget);
    PostEffectPasses::GiveBack(m_glitches);
    m_countdown = 0.0f;
    m_sinceRefresh = 0.0f;
    BasePostProcessNode::ReleaseFrameResources();
}

void DigitalBlockGlitchPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

uint32_t DigitalBlockGlitchPostProcess::BlockEdge(float blockSize)
{
    const float clamped = std::clamp(blockSize, 1.0f, 128.0f);
    return clamped == clamped ? uint32_t(clamped) : 1u;
}

uint32_t DigitalBlockGlitchPostProcess::SeedOffset(float seconds)
{
    const double hundredths = std::trunc(double(seconds) * 100.0);
    const uint32_t whole = hundredths >= 0.0 && hundredths < 4294967296.0 ? uint32_t(hundredths) : 0u;
    return whole * 1337u;
}

uint32_t DigitalBlockGlitchPostProcess::NewGlitchCount(uint32_t seedOffset) const
{
    uint32_t frameSeed = seedOffset * 1337u + 69u;
    if (!(m_breakupFrameAmount.GetValue() > Core::RandomRange(frameSeed, 0.0f, 1.0f))) return 0;
    uint32_t countSeed = seedOffset;
    const float r = std::clamp(Core::RandomRange(countSeed, 0.0f, 1.0f), 0.0f, 1.0f);
    const float amount = m_breakupAmount.GetValue();
    const double n = std::trunc(double(amount) * double(amount) * double(r) * double(kMaxGlitches));
    // More than the list holds would only be dropped by the append.
    return n >= 1.0 ? uint32_t(std::min(n, double(kMaxGlitches))) : 0u;
}

void DigitalBlockGlitchPostProcess::Refresh(BaseShader* effect, D3D11::RenderTarget* input, uint32_t seedOffset,
                                            RenderContext* context)
{
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    PostEffectPasses::GiveBack(m_holdTarget);
    m_holdTarget = cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()), input->GetFormat(), 1);
    if (m_holdTarget) m_vision->CopyTarget(m_holdTarget, input->GetTexture(), context, false, false);

    D3D11::StructuredBuffer* list = cache->GetStructuredBuffer(kMaxGlitches, kGlitchRecordBytes, true, false);
    if (list) {
        list->ClearUnorderedAccessView(0);
        list->ResetCounter();
        PostEffectPasses::SetUAV(effect, "RWGLITCHVALUEBUFFER", list);
        if (m_glitches) {
            if (D3D11::ShaderTechnique* age = effect->GetTechnique("UpdateGlitchValues")) {
                effect->SetStructuredBuffer("GLITCHVALUEBUFFER", m_glitches);
                effect->SetTechnique(age);
                effect->DispatchAllPasses(*context, kMaxGlitches / 64, 1, 1);
                effect->SetStructuredBuffer("GLITCHVALUEBUFFER", nullptr);
            }
        }
        const uint32_t fresh = NewGlitchCount(seedOffset);
        if (fresh > 0)
            if (D3D11::ShaderTechnique* generate = effect->GetTechnique("GenerateGlitchValues")) {
                effect->SetTechnique(generate);
                effect->DispatchAllPasses(*context, fresh, 1, 1);
            }
        PostEffectPasses::SetUAV(effect, "RWGLITCHVALUEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    PostEffectPasses::GiveBack(m_glitches);
    m_glitches = list;
    if (m_glitches && m_generator && m_arguments)
        m_generator->GenerateDispatchRaw(m_arguments, m_glitches, 0, 1, 0x400000);
    const float rate = m_glitchRate.GetValue();
    m_countdown = rate > 0.0f ? 1.0f / rate : 0.0f;
    m_sinceRefresh = 0.0f;
}

void DigitalBlockGlitchPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;
    if (!m_arguments) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_arguments = arguments;
        else arguments->Release();
    }
    if (!m_arguments) return;

    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    BindBlendParameters(effect);
    BindOwnParameters(effect);
    FeedParameters(effect, *this, kDigitalBlockGlitchPostProcessParameters);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    BlockGlitchSetUInt(effect, "RENDERTARGETWIDTH", width);
    BlockGlitchSetUInt(effect, "RENDERTARGETHEIGHT", height);

    const uint32_t edge = BlockEdge(m_blockSize.GetValue());
    const uint32_t blocksX = std::max(width / edge, 1u) + (std::max(width / edge, 1u) * edge < width ? 1u : 0u);
    const uint32_t blocksY = std::max(height / edge, 1u) + (std::max(height / edge, 1u) * edge < height ? 1u : 0u);
    BlockGlitchSetUInt(effect, "BLOCKSIZEINT", edge);
    BlockGlitchSetUInt(effect, "BLOCKTARGETWIDTH", blocksX);
    BlockGlitchSetUInt(effect, "BLOCKTARGETHEIGHT", blocksY);

    const uint32_t seedOffset = SeedOffset(context->m_time);
    BlockGlitchSetUInt(effect, "SEEDOFFSET", seedOffset);
    m_countdown -= context->m_deltaTime;
    m_sinceRefresh += context->m_deltaTime;
    effect->SetFloat("TIMEDELTA", m_sinceRefresh);
    if (!m_glitches || !m_holdTarget || m_countdown <= 0.0f) Refresh(effect, colourBuffer, seedOffset, context);
    if (!m_glitches) {
        effect->SetTexture("INPUTBUFFER", nullptr);
        return;
    }

    const Gpu::Format infoFormat = m_chroma ? Gpu::FORMAT_R32_SINT : Gpu::FORMAT_R32_UINT;
    D3D11::Texture* infoX = BlockGlitchInfoTexture(*cache, blocksX, blocksY, infoFormat);
    D3D11::Texture* infoY = m_chroma ? BlockGlitchInfoTexture(*cache, blocksX, blocksY, infoFormat) : nullptr;
    if (infoX && (!m_chroma || infoY)) {
        effect->SetStructuredBuffer("GLITCHVALUEBUFFER", m_glitches);
        PostEffectPasses::SetUAV(effect, m_chroma ? "RWBLOCKINFOXTEXTURE" : "RWBLOCKINFOTEXTURE", infoX);
        if (infoY) PostEffectPasses::SetUAV(effect, "RWBLOCKINFOYTEXTURE", infoY);
        effect->SetTexture("HOLDTARGET", HoldSource(colourBuffer));
        if (D3D11::ShaderTechnique* update = effect->GetTechnique("UpdateBlocks")) {
            effect->SetTechnique(update);
            effect->DispatchAllPassesIndirect(*context, m_arguments);
        }
        PostEffectPasses::SetUAV(effect, m_chroma ? "RWBLOCKINFOXTEXTURE" : "RWBLOCKINFOTEXTURE",
                                 static_cast<D3D11::Texture*>(nullptr));
        if (infoY) PostEffectPasses::SetUAV(effect, "RWBLOCKINFOYTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        effect->SetStructuredBuffer("GLITCHVALUEBUFFER", nullptr);
        effect->SetTexture(m_chroma ? "BLOCKINFOXTEXTURE" : "BLOCKINFOTEXTURE", infoX);
        if (infoY) effect->SetTexture("BLOCKINFOYTEXTURE", infoY);
        DrawIntoNewTarget(effect, FinalTechnique(), colourBuffer, context);
        effect->SetTexture(m_chroma ? "BLOCKINFOXTEXTURE" : "BLOCKINFOTEXTURE", nullptr);
        effect->SetTexture("BLOCKINFOYTEXTURE", nullptr);
        effect->SetTexture("HOLDTARGET", nullptr);
    }
    PostEffectPasses::GiveBack(infoX);
    PostEffectPasses::GiveBack(infoY);
    effect->SetTexture("INPUTBUFFER", nullptr);
}

// ---- colour blocks

DigitalColourBlocksPostProcess::DigitalColourBlocksPostProcess()
    : DigitalBlockGlitchPostProcess(g_colourBlocksEffect, kEffectName, false)
{
}

void DigitalColourBlocksPostProcess::BindOwnParameters(BaseShader* effect)
{
    // Saturation 0.7 about the luminance weights 0.3086, 0.6094, 0.082, as
    // rows for a row vector.
    static const float kMatrix[16] = {0.79258f, 0.09258f, 0.09258f, 0.0f, 0.18282f, 0.88282f, 0.18282f, 0.0f,
                                      0.0246f,  0.0246f,  0.7246f,  0.0f, 0.0f,     0.0f,     0.0f,     1.0f};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CCMATRIX")) p->SetFloat4Array(kMatrix, 4);
}

D3D11::Texture* DigitalColourBlocksPostProcess::HoldSource(D3D11::RenderTarget* input) const
{
    return GetHoldTarget() ? GetHoldTarget()->GetTexture() : input->GetTexture();
}

// ---- chroma glitch

DigitalChromaGlitchPostProcess::DigitalChromaGlitchPostProcess()
    : WithParameters(g_chromaGlitchEffect, kEffectName, true)
{
    Scenegraph::DeclareParameters(*this, kDigitalChromaGlitchPostProcessParameters);
}

void DigitalChromaGlitchPostProcess::BindOwnParameters(BaseShader* effect)
{
    FeedParameters(effect, *this, kDigitalChromaGlitchPostProcessParameters);
}

const char* DigitalChromaGlitchPostProcess::FinalTechnique() const
{
    if (m_mode == 0) return "CopyToScreen";
    if (m_mode == 1) return "CopyToScreenLumSplit";
    return "CopyToScreenAll";
}

D3D11::Texture* DigitalChromaGlitchPostProcess::HoldSource(D3D11::RenderTarget* input) const
{
    return m_hold && GetHoldTarget() ? GetHoldTarget()->GetTexture() : input->GetTexture();
}

} // namespace Tessarine::Fwd
