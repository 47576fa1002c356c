#pragma once
// The editor drawing of the two-eye cameras (stereo and headset): the
// two-eye camera symbol at the camera and the outline of its view pyramid,
// five units deep, for the vertical field of view and the locked aspect
// ratio or the output's. Nothing is drawn while the view looks through
// the camera itself.

#include <cstdint>

namespace Tessarine::Scenegraph {
class CameraNode;
class RenderContext;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class EditorObjectRenderer;

class EyePairViewportDrawing {
public:
    static constexpr int32_t kSymbolPart = 48;

    EyePairViewportDrawing() = default;
    ~EyePairViewportDrawing();
    EyePairViewportDrawing(const EyePairViewportDrawing&) = delete;
    EyePairViewportDrawing& operator=(const EyePairViewportDrawing&) = delete;

    void Draw(Scenegraph::CameraNode& camera, Scenegraph::RenderContext* context);
    EditorObjectRenderer* GetRenderer() const { return m_renderer; }

private:
    EditorObjectRenderer* m_renderer = nullptr; // one reference
};

} // namespace Tessarine::Fwd
