/*
 * Draws a smooth gradient from a grid of control colours, behind the scene or as a quad in 3D.
 * Render queues an effect render element on the shared quad; when that element is drawn,
 * DrawCallback leads to DrawPatch, which uploads transform, colours and grid size and draws the
 * quad itself. Effect and quad are shared between instances through two file-wide pointers.
 */
#include "fwd/postfx/GradientBezierNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/ColourRampNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_gradientBezierParametersListed =
        Scenegraph::ListParameterTable("GradientBezierNode", kGradientBezierNodeParameters);

BaseShader* g_gradientPatchEffect = nullptr;
BaseGeometry* g_gradientPatchQuad = nullptr;

} // namespace

GradientBezierNode::GradientBezierNode()
{
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    for (ControlPoint& p : m_points) {
        const float initial[6] = {0, 0, 1, 1, 1, 1};
        std::copy(initial, initial + 6, p.m_values);
    }
    // The grid members start at 0, so this call gets past the unchanged check and lays out the
    // points; if they started at 4, the positions would stay at (0, 0).
    SetGridSize(kMinGrid, kMinGrid);
    Scenegraph::NameParameters(*this, kGradientBezierNodeParameters);
    AcquireOwnEffect();
    if (D3D11::RenderDevice::GetGpuDevice())
        m_quad = TakeShared(g_gradientPatchQuad, [] { return CreateQuadGeometry(false, false, false); });
}

GradientBezierNode::~GradientBezierNode()
{
    // Compared while m_ownEffect still holds the pointer, before the reference is given up.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_gradientPatchEffect);
    ReleaseShared(m_quad, g_gradientPatchQuad);
}

// A failed attempt leaves m_ownEffect null, so the next call tries again.
BaseShader* GradientBezierNode::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_gradientPatchEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t GradientBezierNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void GradientBezierNode::SetGridSize(int32_t columns, int32_t rows)
{
    if (columns == m_columns && rows == m_rows) return;
    m_columns = std::clamp(columns, kMinGrid, kMaxGrid);
    m_rows = std::clamp(rows, kMinGrid, kMaxGrid);
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            // The row stride is the column count, so a colour stays with its index and not with
            // its place: point 5 is column 1, row 1 with 4 columns, but column 0, row 1 with 5.
            ControlPoint& p = m_points[j + i * m_columns];
            // Four columns give x = -1, -1/3, 1/3 and 1; the minimum of 4 keeps the divisor above
            // zero.
            p.m_values[0] = float(j) / float(m_columns - 1) * 2.0f - 1.0f;
            p.m_values[1] = float(i) / float(m_rows - 1) * 2.0f - 1.0f;
        }
}

void GradientBezierNode::SetPointColour(int32_t index, const float colour[4])
{
    // Checked against the full array and not the current grid, so a colour set beyond the grid is
    // kept and shows once the grid grows to include its index.
    if (index < 0 || index >= kMaxPoints) return;
    std::copy(colour, colour + 4, m_points[index].m_values + 2);
}

void GradientBezierNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager || !m_quad) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quad, m_shader);
    if (!element) return;
    element->m_callback = &DrawCallback;
    element->m_callbackUser = this;
    element->m_node = this;
    // The background covers the view wherever the node stands, so culling by the node's place
    // would wrongly drop it.
    element->m_frustumCull = false;
    element->m_sortPriority = m_applyMode == kModeBackground ? kBackgroundSortPriority : 0.0f;
}

bool GradientBezierNode::DrawCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager* manager,
                                      int32_t, BaseShader*)
{
    if (user && context && manager) static_cast<GradientBezierNode*>(user)->DrawPatch(context, manager);
    // False whatever DrawPatch reports, so the element does not go on to draw the quad itself.
    return false;
}

bool GradientBezierNode::DrawPatch(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect || !m_quad || manager->GetRenderLayerCount() == 0) return false;
    const bool quad = m_applyMode != kModeBackground;
    const Core::Matrix44 transform =
            quad ? m_worldMatrix * context->m_view * context->m_projection : Core::Matrix44();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRADIENTRENDERTRANSFORM")) p->SetMatrix(transform);
    effect->SetFloat("GRADIENTDEPTH", quad ? 0.0f : kBackgroundDepth);
    FeedParameters(effect, *this, kGradientBezierNodeParameters);
    float colours[kMaxPoints][4];
    // All 64 colours are packed by index, whatever the grid size, which the shader gets separately
    // below. Values 0 and 1 of a point, its position, are left out.
    for (int32_t k = 0; k < kMaxPoints; ++k) std::copy(m_points[k].m_values + 2, m_points[k].m_values + 6, colours[k]);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CONTROLPOINTCOLOURS"))
        p->SetRawValue(colours, sizeof(colours));
    effect->SetInt("NUMCONTROLPOINTSX", m_columns);
    effect->SetInt("NUMCONTROLPOINTSY", m_rows);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GradientQuad");
    if (!technique || !effect->SetTechnique(technique)) return false;
    m_quad->Render(context, effect);
    return true;
}

} // namespace Tessarine::Fwd
