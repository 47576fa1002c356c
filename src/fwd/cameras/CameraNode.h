#pragma once
// The engine's perspective camera at run time: the scene graph's lens
// camera as the "Camera" node type and the material preview embed it. The
// projection, clipping, orthographic mode, aspect lock, film offset,
// active-camera offer and depth-of-field values are the scene-graph
// camera's; this class adds the camera's drawing in the editor's views.

#include "scenegraph/cameras/OrbitCameraNode.h"

namespace Tessarine::Fwd {

class EditorObjectRenderer;

// The editor drawing both run-time cameras share: the camera symbol at the
// camera and the outline of its view pyramid, five units deep. Nothing is
// drawn while the view looks through the camera itself.
class CameraViewportDrawing {
public:
    CameraViewportDrawing() = default;
    ~CameraViewportDrawing();
    CameraViewportDrawing(const CameraViewportDrawing&) = delete;
    CameraViewportDrawing& operator=(const CameraViewportDrawing&) = delete;

    void Draw(Scenegraph::CameraNode& camera, Scenegraph::RenderContext* context);
    // The depth of the drawn pyramid and the editor part of the symbol.
    static constexpr float kFrustumDepth = 5.0f;
    static constexpr int32_t kCameraSymbolPart = 46;
    // The pyramid's scale (x, y, z) for a vertical field of view in
    // degrees and an aspect ratio; a horizontal angle is turned into the
    // vertical one first.
    static void FrustumScale(float fieldOfViewDegrees, float aspect, bool horizontal, float out[3]);

    EditorObjectRenderer* GetRenderer() const { return m_renderer; }

private:
    EditorObjectRenderer* m_renderer = nullptr; // one reference
};

class CameraNode : public Scenegraph::CameraNode {
public:
    CameraNode();
    ~CameraNode() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    EditorObjectRenderer* GetEditorRenderer() const { return m_drawing.GetRenderer(); }

private:
    CameraViewportDrawing m_drawing;
};

// The orbit camera of the "Orbit Camera" node type.
class OrbitCameraNode : public Scenegraph::OrbitCameraNode {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    EditorObjectRenderer* GetEditorRenderer() const { return m_drawing.GetRenderer(); }

private:
    CameraViewportDrawing m_drawing;
};

} // namespace Tessarine::Fwd
