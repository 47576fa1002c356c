/*
 * Mirrors another camera by copying its matrices in SetWorldTransform and forwarding plane and
 * depth-of-field queries as they are asked. Each path goes through GetProxied and falls back to
 * the proxy's own values when it returns null. A proxy set to itself counts as having none, which
 * keeps the forwarding calls from recursing forever.
 */
#include "scenegraph/cameras/ProxyCameraNode.h"

namespace Tessarine::Scenegraph {

ProxyCameraNode::ProxyCameraNode() = default;

ProxyCameraNode::~ProxyCameraNode() = default;

BaseNode* ProxyCameraNode::CreateClone() { return new ProxyCameraNode(); }

void ProxyCameraNode::SetWorldTransform(RenderContext*, BaseNode*)
{
    // A snapshot: the proxied camera must be up to date before this call, and its later changes
    // show only after the next one.
    if (const BaseCameraNode* proxied = GetProxied()) {
        m_localMatrix = proxied->m_localMatrix;
        m_worldMatrix = proxied->m_worldMatrix;
        m_view = proxied->m_view;
        m_projection = proxied->m_projection;
        return;
    }
    // One stored matrix serves as both local and world; the parent is not applied.
    m_localMatrix = m_storedTransform;
    m_worldMatrix = m_storedTransform;
    m_view = m_storedView;
    m_projection = m_storedProjection;
}

float* ProxyCameraNode::GetDepthOfField(float* out, float time)
{
    if (BaseCameraNode* proxied = GetProxied())
        return proxied->GetDepthOfField(out, time);
    return BaseCameraNode::GetDepthOfField(out, time);
}

void ProxyCameraNode::SetAspectRatio(float) {}

float ProxyCameraNode::GetNearPlane()
{
    BaseCameraNode* proxied = GetProxied();
    return proxied ? proxied->GetNearPlane() : m_nearPlane;
}

float ProxyCameraNode::GetFarPlane()
{
    BaseCameraNode* proxied = GetProxied();
    return proxied ? proxied->GetFarPlane() : m_farPlane;
}

} // namespace Tessarine::Scenegraph
