#include "fwd/postfx/FieldPositionImageWarpNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/geometry/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

BaseShader* g_fieldPositionEffect = nullptr;

constexpr Gpu::Format kPositionFormat2D = Gpu::FORMAT_R16G16_FLOAT;
constexpr Gpu::Format kPositionFormat3D = Gpu::FORMAT_R16G16B16A16_FLOAT;

bool FieldPositionLinkUsable(const Scenegraph::BaseNode* node, const RenderContext* context)
{
    return node && node->m_enabled && node->IsInRangeAt(context->m_time) && node->IsKindOf(FieldNode::kTypeId);
}

// The quad drawn into the 2D target; false when nothing was drawn.
bool FieldPositionDraw(BaseShader* effect, const char* technique, BaseGeometry* quad, RenderContext* context,
                       D3D11::RenderTarget* target)
{
    if (!target || !quad || !Select(effect, technique) || !PushTargets(&target, 1)) return false;
    const bool drawn = quad->Render(context, effect);
    Pop();
    return drawn;
}

// The quad drawn once per slice of the volume.
bool FieldPositionDrawSlices(BaseShader* effect, const char* technique, BaseGeometry* quad, RenderContext* context,
                             D3D11::VolumeTexture* target)
{
    if (!target || !quad || !Select(effect, technique) || !PushVolume(target)) return false;
    const bool drawn = quad->DrawInstanced(context, effect, nullptr, target->GetDesc().Depth);
    Pop();
    return drawn;
}

} // namespace

FieldPositionImageWarpNode::FieldPositionImageWarpNode()
{
    m_sourceField.AddAcceptedType(FieldNode::kPrime);
}

FieldPositionImageWarpNode::~FieldPositionImageWarpNode()
{
    ReturnTarget(m_positions2D);
    ReturnVolume(m_positions3D);
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_fieldPositionEffect);
}

BaseShader* FieldPositionImageWarpNode::Effect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_fieldPositionEffect,
                                 [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_shader ? m_shader : m_ownEffect;
}

int32_t FieldPositionImageWarpNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceField);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

int32_t FieldPositionImageWarpNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = BasePostProcessNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e :
         {&m_simulationSpeed, &m_velocityScale, &m_displacementScale, &m_velocityDampening, &m_brightness})
        out.PushBack(e);
    return base + 5;
}

void FieldPositionImageWarpNode::ReleaseFrameResources()
{
    BasePostProcessNode::ReleaseFrameResources();
    ReturnTarget(m_positions2D);
    ReturnVolume(m_positions3D);
}

void FieldPositionImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void FieldPositionImageWarpNode::BindStep(BaseShader* effect, float dt, float sx, float sy, float sz) const
{
    SetFloat(effect, "TIMEDELTA", dt);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / sx, 1.0f / sy, sz > 0.0f ? 1.0f / sz : 0.0f);
    SetFloat(effect, "DAMPENING", m_velocityDampening.GetValue());
    SetFloat(effect, "DISPLACEMENTSCALE", m_displacementScale.GetValue());
}

void FieldPositionImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !quad) return;
    const uint32_t gw = m_gridWidth ? m_gridWidth : colourBuffer->GetWidth();
    const uint32_t gh = m_gridHeight ? m_gridHeight : colourBuffer->GetHeight();
    const float dt = m_simulationSpeed.GetValue() * context->m_deltaTime;
    if (m_positions3D || context->m_time < kRestartTime
        || (m_positions2D && (m_positions2D->GetWidth() != gw || m_positions2D->GetHeight() != gh)))
        ReleaseFrameResources();

    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    BindStep(effect, dt, float(gw), float(gh), 0.0f);
    if (!m_positions2D) {
        m_positions2D = BorrowTarget(gw, gh, kPositionFormat2D);
        if (m_positions2D) {
            m_positions2D->Clear(0, 0, 0, 0);
            FieldPositionDraw(effect, "GenerateInitialPositions2D", quad, context, m_positions2D);
        }
    }
    if (m_positions2D && dt > 0.0f) {
        for (uint32_t i = 0; i < m_sourceField.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_sourceField.GetNode(i);
            if (!FieldPositionLinkUsable(node, context) || !effect->GetTechnique("ApplyVelocities2D")) continue;
            auto* field = static_cast<FieldNode*>(node);
            if (!field->m_outputTarget2D || !field->m_velocityTarget2D) continue;
            D3D11::RenderTarget* next = BorrowTargetLike(m_positions2D);
            SetTarget(effect, "VELOCITYBUFFER2D", field->m_velocityTarget2D);
            SetTarget(effect, "COLOURBUFFER2D", field->m_outputTarget2D);
            SetTarget(effect, "POSITIONBUFFER2D", m_positions2D);
            if (FieldPositionDraw(effect, "ApplyVelocities2D", quad, context, next)) std::swap(next, m_positions2D);
            ReturnTarget(next);
        }
        SetTarget(effect, "VELOCITYBUFFER2D", nullptr);
        if (effect->GetTechnique("DampenPositions2D")) {
            D3D11::RenderTarget* next = BorrowTargetLike(m_positions2D);
            SetTarget(effect, "POSITIONBUFFER2D", m_positions2D);
            if (FieldPositionDraw(effect, "DampenPositions2D", quad, context, next)) std::swap(next, m_positions2D);
            ReturnTarget(next);
        }
    }
    if (m_positions2D && effect->GetTechnique("ApplyDeformer2D") && effect->GetTechnique("GenerateOffsets2D")) {
        D3D11::RenderTarget* offsets = BorrowTargetLike(m_positions2D);
        SetTarget(effect, "POSITIONBUFFER2D", m_positions2D);
        if (FieldPositionDraw(effect, "GenerateOffsets2D", quad, context, offsets)) {
            D3D11::RenderTarget* output = BorrowTargetLike(colourBuffer);
            SetTarget(effect, "COLOURBUFFER2D", colourBuffer);
            SetTarget(effect, "POSITIONBUFFER2D", offsets);
            SetFloat(effect, "BLENDAMOUNT", m_blendAmount.GetValue());
            if (FieldPositionDraw(effect, "ApplyDeformer2D", quad, context, output)) std::swap(output, colourBuffer);
            ReturnTarget(output);
        }
        ReturnTarget(offsets);
    }
    SetTarget(effect, "POSITIONBUFFER2D", nullptr);
    SetTarget(effect, "COLOURBUFFER2D", nullptr);

    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

void FieldPositionImageWarpNode::ApplyToVolume(RenderContext* context, D3D11::VolumeTexture** volume,
                                               D3D11::VolumeTexture**)
{
    if (!volume || !*volume || !context) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !quad) return;
    const auto& desc = (*volume)->GetDesc();
    const uint32_t gw = m_gridWidth ? m_gridWidth : desc.Width;
    const uint32_t gh = m_gridHeight ? m_gridHeight : desc.Height;
    const uint32_t gd = m_gridDepth ? m_gridDepth : desc.Depth;
    const float dt = m_simulationSpeed.GetValue() * context->m_deltaTime;
    if (m_positions2D || context->m_time < kRestartTime
        || (m_positions3D && (m_positions3D->GetDesc().Width != gw || m_positions3D->GetDesc().Height != gh
                              || m_positions3D->GetDesc().Depth != gd)))
        ReleaseFrameResources();

    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    SetFloat3(effect, "INV3DTEXTURESIZE", 1.0f / float(gw), 1.0f / float(gh), 1.0f / float(gd));
    BindStep(effect, dt, float(gw), float(gh), float(gd));
    if (!m_positions3D) {
        m_positions3D = BorrowVolume(gw, gh, gd, kPositionFormat3D);
        if (m_positions3D) {
            m_positions3D->GetRenderTarget()->Clear(0, 0, 0, 0);
            FieldPositionDrawSlices(effect, "GenerateInitialPositions3D", quad, context, m_positions3D);
        }
    }
    if (m_positions3D && dt > 0.0f) {
        for (uint32_t i = 0; i < m_sourceField.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_sourceField.GetNode(i);
            if (!FieldPositionLinkUsable(node, context) || !effect->GetTechnique("ApplyVelocities3D")) continue;
            auto* field = static_cast<FieldNode*>(node);
            if (!field->m_outputVolume || !field->m_velocityVolume) continue;
            D3D11::VolumeTexture* next = BorrowVolumeLike(m_positions3D);
            SetVolume(effect, "VELOCITYBUFFER3D", field->m_velocityVolume);
            SetVolume(effect, "COLOURBUFFER3D", field->m_outputVolume);
            SetVolume(effect, "POSITIONBUFFER3D", m_positions3D);
            if (FieldPositionDrawSlices(effect, "ApplyVelocities3D", quad, context, next))
                std::swap(next, m_positions3D);
            ReturnVolume(next);
        }
        SetVolume(effect, "VELOCITYBUFFER3D", nullptr);
        if (effect->GetTechnique("DampenPositions3D")) {
            D3D11::VolumeTexture* next = BorrowVolumeLike(m_positions3D);
            SetVolume(effect, "POSITIONBUFFER3D", m_positions3D);
            if (FieldPositionDrawSlices(effect, "DampenPositions3D", quad, context, next))
                std::swap(next, m_positions3D);
            ReturnVolume(next);
        }
    }
    if (m_positions3D && effect->GetTechnique("ApplyDeformer3D") && effect->GetTechnique("GenerateOffsets3D")) {
        D3D11::VolumeTexture* offsets = BorrowVolumeLike(m_positions3D);
        SetVolume(effect, "POSITIONBUFFER3D", m_positions3D);
        if (FieldPositionDrawSlices(effect, "GenerateOffsets3D", quad, context, offsets)) {
            D3D11::VolumeTexture* output = BorrowVolumeLike(*volume);
            SetVolume(effect, "COLOURBUFFER3D", *volume);
            SetVolume(effect, "POSITIONBUFFER3D", offsets);
            SetFloat3(effect, "INV3DTEXTURESIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height),
                      1.0f / float(desc.Depth));
            if (FieldPositionDrawSlices(effect, "ApplyDeformer3D", quad, context, output)) std::swap(output, *volume);
            ReturnVolume(output);
        }
        ReturnVolume(offsets);
    }
    SetVolume(effect, "POSITIONBUFFER3D", nullptr);
    SetVolume(effect, "COLOURBUFFER3D", nullptr);

    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
