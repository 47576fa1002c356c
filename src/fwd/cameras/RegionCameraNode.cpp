/*
 * Draws the region camera's symbol and the rectangle it frames in editor views other than its own.
 * The rectangle's matrix is built from the corner values as scale, then turn, then position.
 */
#include "fwd/cameras/RegionCameraNode.h"

#include "fwd/render/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

constexpr float kQuarterTurn = 1.5707963267948966f;

} // namespace

RegionCameraNode::RegionCameraNode() = default;

RegionCameraNode::~RegionCameraNode()
{
    if (m_renderer) m_renderer->Release();
}

Core::Matrix44 RegionCameraNode::GetRectangleMatrix() const
{
    const float left = m_topLeftX.GetValue(), top = m_topLeftY.GetValue();
    const float right = m_bottomRightX.GetValue(), bottom = m_bottomRightY.GetValue();
    Core::Matrix44 matrix;
    // The unit square is 2 wide, hence the half: corners at -10 and 30 give a scale of 20.
    matrix.SetScale((right - left) * 0.5f, (bottom - top) * 0.5f, 1.0f);
    Core::Matrix44 turn;
    // Axis 0 turns the square to face along X and axis 1 along Y; other values leave it in the XY
    // plane.
    if (m_axis == 0) {
        turn.SetRotationY(kQuarterTurn);
        matrix = matrix * turn;
    } else if (m_axis == 1) {
        turn.SetRotationX(kQuarterTurn);
        matrix = matrix * turn;
    }
    const Core::Vector3 centre = GetRectangleCentre();
    // Written last, straight into the translation row, so that the centre is neither scaled nor
    // turned.
    matrix.m[3][0] = centre.x;
    matrix.m[3][1] = centre.y;
    matrix.m[3][2] = centre.z;
    return matrix;
}

void RegionCameraNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_renderer) m_renderer = new EditorObjectRenderer();
    if (!m_renderer || context->m_camera == this) return;
    m_renderer->DrawPart(context, m_worldMatrix, kSymbolPart, false, 0);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.7f};
    m_renderer->DrawGridLines(context, GetRectangleMatrix(), colour);
}

} // namespace Tessarine::Fwd
