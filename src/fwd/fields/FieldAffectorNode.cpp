#include "fwd/fields/FieldAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "fwd/geometry/BaseGeometry.h"
#include "fwd/geometry/PrimitiveGeometry.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseGeometry* g_affectorQuad = nullptr;

} // namespace

FieldAffectorNode::FieldAffectorNode() = default;

FieldAffectorNode::~FieldAffectorNode()
{
    ReleaseShared(m_quad, g_affectorQuad);
}

BaseGeometry* FieldAffectorNode::GetQuad()
{
    if (!m_quad && D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_affectorQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_quad;
}

void FieldAffectorNode::DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
    Scenegraph::DrawFalloffGizmo(m_editorRenderer.Get(), context, colour, m_worldMatrix, inner, outer);
}

} // namespace Tessarine::Fwd
