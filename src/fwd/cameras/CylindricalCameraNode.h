#pragma once
// The cylindrical camera at run time: the scene is rendered once through
// four 90-degree views around the vertical axis (along +Z, +X, -Z and -X,
// one tile each in a row), and the camera's resolve reads the row as one
// image, horizontally through the angle and vertically in straight lines,
// into an image the size of the device's output.

#include "fwd/cameras/CameraEffectSlot.h"
#include "scenegraph/cameras/CylindricalCameraNode.h"

namespace Tessarine::Fwd {

class BaseShader;

class CylindricalCameraNode : public Scenegraph::CylindricalCameraNode {
public:
    // A resolution outside this range gives no grid or one wider than a
    // texture may be: it is clamped.
    static constexpr int32_t kMinimumResolution = 1;
    static constexpr int32_t kMaximumResolution = 2048;
    static constexpr int32_t kViewCount = 4;

    CylindricalCameraNode();
    ~CylindricalCameraNode() override;

    void PrepareFrame(Scenegraph::RenderContext* context) override;
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    void SetOverrideEffect(BaseShader* effect) { m_effect.SetOverride(effect); }
    BaseShader* GetEffect() const { return m_effect.Get(); }
    BaseShader* GetBuiltInEffect() const { return m_effect.GetBuiltIn(); }
    int32_t GetResolution() const;

    int32_t m_cubeFaceResolution = 1024;
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;

private:
    CameraEffectSlot m_effect;
};

} // namespace Tessarine::Fwd
