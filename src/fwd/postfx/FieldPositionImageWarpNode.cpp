/*
 * Bends an image or a volume by the linked fields through a position grid that outlives the frame.
 * The image and volume entry points share one path: check the inputs, pick the effect, put the
 * node's world matrix into the context, sample the envelopes into a settings record and hand it
 * all to the position map, which does the drawing. The map is the state the two paths share, so
 * releasing it discards the displacement gathered so far.
 */
#include "fwd/postfx/FieldPositionImageWarpNode.h"

#include "d3d11/RenderDevice.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fieldPositionImageWarpNodeParametersListed =
        Scenegraph::ListParameterTable("FieldPositionImageWarpNode", kFieldPositionImageWarpNodeParameters);

BaseShader* g_fieldPositionEffect = nullptr;

} // namespace

FieldPositionImageWarpNode::FieldPositionImageWarpNode()
{
    Scenegraph::NameParameters(*this, kFieldPositionImageWarpNodeParameters);
    m_sourceField.AddAcceptedType(FieldNode::kPrime);
}

FieldPositionImageWarpNode::~FieldPositionImageWarpNode()
{
    // The base's pointer may be the same object as the shared effect, so it is cleared before this
    // node gives up its reference and base destruction cannot meet it.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_fieldPositionEffect);
}

BaseShader* FieldPositionImageWarpNode::Effect()
{
    // Creation waits until a GPU device exists. A call without one leaves the pointer null, and a
    // later call tries again.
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

void FieldPositionImageWarpNode::ReleaseFrameResources()
{
    BasePostProcessNode::ReleaseFrameResources();
    m_positionMap.Release();
}

void FieldPositionImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

FieldPositionMap::Settings FieldPositionImageWarpNode::MapSettings(const RenderContext* context) const
{
    FieldPositionMap::Settings s;
    // Simulation speed scales time itself: a speed of 2 with a 0.02 s frame advances the grid by
    // 0.04 s. The context is read without a test, so callers check it first.
    s.timeDelta = m_simulationSpeed.GetValue() * context->m_deltaTime;
    s.dampening = m_velocityDampening.GetValue();
    s.displacementScale = m_displacementScale.GetValue();
    s.blendAmount = m_blendAmount.GetValue();
    s.width = m_gridWidth;
    s.height = m_gridHeight;
    s.depth = m_gridDepth;
    return s;
}

void FieldPositionImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !quad) return;
    // The scope object must stay alive until the deform call has returned, because that call works
    // with the context's world matrix.
    RenderContextWorldScope scope(context, m_worldMatrix);
    m_positionMap.Deform2D(effect, quad, context, m_sourceField, MapSettings(context), colourBuffer);
}

void FieldPositionImageWarpNode::ApplyToVolume(RenderContext* context, D3D11::VolumeTexture** volume,
                                               D3D11::VolumeTexture**)
{
    if (!volume || !*volume || !context) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !quad) return;
    RenderContextWorldScope scope(context, m_worldMatrix);
    m_positionMap.Deform3D(effect, quad, context, m_sourceField, MapSettings(context), *volume);
}

} // namespace Tessarine::Fwd
