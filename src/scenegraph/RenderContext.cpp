/*
 * Resets the per-frame record, derives products and inverses from its primary matrices, and copies
 * the camera members in and out. Nothing is derived on assignment: after a change to m_view or
 * m_projection, UpdateViewMatrices must run first and UpdateWorldMatrices second, because the
 * latter reads both view-projection products. Products are written for row vectors, so they read
 * left to right from object space to clip space.
 */
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

RenderContext::RenderContext() { BeginFrame(); }

// The derived matrices are not reset here; they keep their earlier values until the two update
// methods run.
void RenderContext::BeginFrame()
{
    m_world.SetIdentity();
    m_local.SetIdentity();
    m_parentWorld.SetIdentity();
    m_previousWorld.SetIdentity();
    m_sceneRootWorld.SetIdentity();
    // No clip box is in force when the traversal starts: the last element
    // drawn may have left its own.
    m_clipBox.SetIdentity();
    m_clipBoxTransform.SetIdentity();
    m_clipBoxEnabled = 0;
    m_view.SetIdentity();
    m_projection.SetIdentity();
    m_previousView.SetIdentity();
    m_cameraPosition = Core::Vector3(0, 0, 0);
    m_drawSettings.Reset();
    m_time = 0.0f;
    m_time2 = 0.0f;
    m_previousTime = 0.0f;
    m_deltaTime = 0.0f;
    m_absoluteTime = 0.0f;
    m_ownerTime = 0.0f;
    m_sceneVisibility = 1.0f;
    m_lights.SetCount(0);
    m_transformPaths.Clear();
    m_nearPlane = 0.1f;
    m_farPlane = 1000.0f;
    m_objectIndex = 1;
    m_layerId = 0;
    m_drawEnabled = 1;
    m_camera = nullptr;
    m_currentNode = nullptr;
}

void RenderContext::UpdateViewMatrices()
{
    m_viewProjection = m_view * m_projection;
    m_previousViewProjection = m_previousView * m_projection;
    m_viewInverse = Core::MatrixInverse(nullptr, m_view);
    m_viewProjectionInverse = Core::MatrixInverse(nullptr, m_viewProjection);
}

void RenderContext::UpdateWorldMatrices()
{
    m_worldInverse = Core::MatrixInverse(nullptr, m_world);
    // The inverse transpose keeps normals perpendicular to their surface under non-uniform scale;
    // it reuses the inverse from the line above, so the order matters.
    m_worldInverseTranspose.SetTranspose(m_worldInverse);
    m_worldView = m_world * m_view;
    m_previousWorldView = m_previousWorld * m_previousView;
    m_worldViewInverse = Core::MatrixInverse(nullptr, m_worldView);
    m_worldViewProjection = m_world * m_viewProjection;
    m_previousWorldViewProjection = m_previousWorld * m_previousViewProjection;
    m_worldViewProjectionInverse = Core::MatrixInverse(nullptr, m_worldViewProjection);
}

void RenderContext::GetCameraState(CameraState& out) const
{
    out.view = m_view;
    out.projection = m_projection;
    out.cameraPosition = m_cameraPosition;
    out.nearPlane = m_nearPlane;
    out.farPlane = m_farPlane;
    out.camera = m_camera;
}

// Restores the primary camera members alone. UpdateViewMatrices has to follow, or the products and
// inverses still describe the camera that was set before.
void RenderContext::SetCameraState(const CameraState& state)
{
    m_view = state.view;
    m_projection = state.projection;
    m_cameraPosition = state.cameraPosition;
    m_nearPlane = state.nearPlane;
    m_farPlane = state.farPlane;
    m_camera = state.camera;
}

} // namespace Tessarine::Scenegraph
