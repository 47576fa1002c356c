/*
 * Warps the layer image with a texture taken from the first usable linked field.
 * ProcessColourBuffer finds that texture and parks it in m_source, because the pass call has no
 * argument for it; BindWarpParameters then reads it from there for the effect. The search also
 * reports whether the texels are velocities, which decides the technique. m_source is meaningful
 * just for the length of one pass.
 */
#include "fwd/postfx/FieldWarpPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fieldWarpPostProcessParametersListed =
        Scenegraph::ListParameterTable("FieldWarpPostProcess", kFieldWarpPostProcessParameters);

BaseShader* g_fieldWarpEffect = nullptr;

D3D11::Texture* FieldWarpTextureOf(const D3D11::RenderTarget* target)
{
    return target ? target->GetTexture() : nullptr;
}

} // namespace

FieldWarpPostProcess::FieldWarpPostProcess() : WithParameters(g_fieldWarpEffect, kEffectName, 0)
{
    Scenegraph::NameParameters(*this, kFieldWarpPostProcessParameters);
    m_sourceField.AddAcceptedType(FieldNode::kPrime);
    m_sourceField.AddAcceptedType(FlowFieldNode::kPrime);
}

FieldWarpPostProcess::~FieldWarpPostProcess() = default;

int32_t FieldWarpPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceField);
    return 1 + ImageWarpNode::GetNodeInputs(out);
}

D3D11::Texture* FieldWarpPostProcess::FindSourceTexture(const RenderContext* context, bool& velocity) const
{
    // Cleared up front so the caller reads false when no link yields a texture.
    velocity = false;
    for (uint32_t i = 0; i < m_sourceField.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_sourceField.GetNode(i);
        // A null context skips the time range test, so the search can also run outside a frame.
        if (!node || !node->m_enabled || (context && !node->IsInRangeAt(context->m_time))) continue;
        if (node->IsKindOf(FieldNode::kPrime)) {
            const FieldNode* field = static_cast<const FieldNode*>(node);
            // With velocities asked for but no velocity target present, the field's ordinary
            // output is used below and the flag stays false, which keeps texture and technique
            // matched.
            if (m_useVelocities && field->m_velocityTarget2D) {
                velocity = true;
                return FieldWarpTextureOf(field->m_velocityTarget2D);
            }
            // A field without a texture does not end the search; the next link gets its turn.
            if (D3D11::Texture* texture = FieldWarpTextureOf(field->m_outputTarget2D)) return texture;
        } else if (node->IsKindOf(FlowFieldNode::kPrime)) {
            if (D3D11::Texture* texture = FieldWarpTextureOf(static_cast<const FlowFieldNode*>(node)->m_flowTarget2D)) {
                velocity = true;
                return texture;
            }
        }
    }
    return nullptr;
}

void FieldWarpPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive() || !EffectInUse()) return;
    bool velocity = false;
    m_source = FindSourceTexture(context, velocity);
    // Without a source the pass is skipped and the colour buffer stays as it was.
    if (!m_source) return;
    RunPass2D(colourBuffer, context, velocity ? kVelocityTechnique : kTechnique, nullptr, true);
    // The effect is shared between nodes, so the field's texture is unbound rather than left for
    // the next user or for a later pass that renders into it.
    if (BaseShader* effect = EffectInUse()) effect->SetTexture("FIELDTEXTURE", nullptr);
    m_source = nullptr;
}

void FieldWarpPostProcess::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    // Of the table, just the amount names a shader semantic to feed; the two radii do not.
    FeedParameters(effect, *this, kFieldWarpPostProcessParameters);
    effect->SetTexture("FIELDTEXTURE", m_source);
}

} // namespace Tessarine::Fwd
