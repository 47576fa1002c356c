#pragma once
// The panorama ("VR 360") camera at run time. The scene is rendered once
// through the six faces of a cube (twelve views for stereo, six per eye),
// each view into its own tile of the layer; the camera's resolve then
// copies the tiles into cubes and converts them with one of eight
// projections into the layer's final image:
//   0 equirectangular 360, 1 180-degree fisheye, 2 to 4 cube layouts
//   (6 x 1, 3 x 2, 2 x 3), 5 warped VR180 fisheye, 6 and 7 the faces
//   mapped onto a linked object by its positions or by its UVs.
// Stereo images put the eyes above each other or side by side.

#include "fwd/cameras/CameraEffectSlot.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EditorObjectRenderer;

class PanoramaCameraNode : public Scenegraph::PanoramaCameraNode {
public:
    static constexpr int32_t kMinimumResolution = 64;
    static constexpr int32_t kMaximumResolution = 2048;
    // The projection modes and the technique of each.
    static constexpr int32_t kModeCount = 8;
    static const char* const kTechniques[kModeCount];

    PanoramaCameraNode();
    ~PanoramaCameraNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void PrepareFrame(Scenegraph::RenderContext* context) override;
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The effect of the "Shader" resource (one reference), or null for the
    // built-in one.
    void SetOverrideEffect(BaseShader* effect) { m_effect.SetOverride(effect); }
    BaseShader* GetEffect() const { return m_effect.Get(); }
    BaseShader* GetBuiltInEffect() const { return m_effect.GetBuiltIn(); }
    int32_t GetEyeCount() const { return m_stereoscopic ? 2 : 1; }
    // The resolution the views use (the field clamped to 64..2048).
    int32_t GetResolution() const;
    // The values the conversions read, as the effect receives them.
    float GetWarpAngle() const;
    // 1 / (zoom + 1), the zoom kept above -1 so that the scale stays finite.
    float GetZoomScale() const;
    EditorObjectRenderer* GetEditorRenderer() const { return m_editorRenderer; }

    ObjectNodeInput m_cameraObject;

private:
    BaseGeometry* m_meshGeometry = nullptr; // one reference
    CameraEffectSlot m_effect;
    EditorObjectRenderer* m_editorRenderer = nullptr;
};

} // namespace Tessarine::Fwd
