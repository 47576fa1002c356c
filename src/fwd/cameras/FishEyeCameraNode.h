#pragma once
// The fish-eye camera at run time: the scene is rendered once through the
// six faces of a cube, each into its own tile of the layer, and the
// camera's resolve copies the tiles into cubes and draws an equidistant
// fisheye of "Angle" degrees around +Z: the circle inscribed in the image
// spans the whole angle (360 looks straight back at its rim).

#include "fwd/cameras/CameraEffectSlot.h"
#include "scenegraph/cameras/FishEyeCameraNode.h"

namespace Tessarine::Fwd {

class BaseShader;

class FishEyeCameraNode : public Scenegraph::FishEyeCameraNode {
public:
    static constexpr int32_t kMinimumResolution = 64;
    static constexpr int32_t kMaximumResolution = 2048;

    FishEyeCameraNode();
    ~FishEyeCameraNode() override;

    void PrepareFrame(Scenegraph::RenderContext* context) override;
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The effect of the "Shader" resource (one reference), or null for the
    // built-in one.
    void SetOverrideEffect(BaseShader* effect) { m_effect.SetOverride(effect); }
    BaseShader* GetEffect() const { return m_effect.Get(); }
    BaseShader* GetBuiltInEffect() const { return m_effect.GetBuiltIn(); }
    // The resolution the views use (the field clamped to 64..2048).
    int32_t GetResolution() const;
    // "Angle" in radians, as the conversion receives it.
    float GetAngleRadians() const;

private:
    CameraEffectSlot m_effect;
};

} // namespace Tessarine::Fwd
