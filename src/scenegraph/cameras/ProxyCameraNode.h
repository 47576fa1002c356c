#pragma once
// A camera that stands in for another: it copies the proxied camera's
// transforms, matrices, planes and depth of field, or, without one, uses
// matrices stored in it.

#include "scenegraph/cameras/BaseCameraNode.h"

namespace Tessarine::Scenegraph {

class ProxyCameraNode : public BaseCameraNode {
public:
    ProxyCameraNode();
    ~ProxyCameraNode() override;

    // A new proxy with default members; nothing is copied.
    BaseNode* CreateClone() override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    float* GetDepthOfField(float* out, float time) override;
    // Does nothing: the matrices come from the proxied camera.
    void SetAspectRatio(float aspectRatio) override;
    float GetNearPlane() override;
    float GetFarPlane() override;

    // Not owned; set by the owner each time it renders.
    BaseCameraNode* m_proxiedCamera = nullptr;
    Core::Matrix44 m_storedTransform;
    Core::Matrix44 m_storedView;
    Core::Matrix44 m_storedProjection;
    float m_nearPlane = 0.01f;
    float m_farPlane = 1000.0f;

private:
    // The proxied camera, unless it is this proxy itself.
    BaseCameraNode* GetProxied() const { return m_proxiedCamera != this ? m_proxiedCamera : nullptr; }
};

} // namespace Tessarine::Scenegraph
