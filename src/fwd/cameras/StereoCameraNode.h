#pragma once
// The stereo camera at run time: the perspective camera seen from two eyes,
// "Interoccular Distance" to each side of it, drawn in one multi-view frame
// as two cells side by side (left eye on the left). After the layer's
// multisample resolve the camera composes the pair into the layer's output
// in one of five layouts: side by side, left eye only, right eye only, a
// red/cyan anaglyph or a one-pixel checkerboard.

#include "fwd/cameras/CameraNode.h"
#include "fwd/cameras/EyePairViewportDrawing.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class StereoCameraNode : public Scenegraph::WithParameters<StereoCameraNode, CameraNode> {
public:
    static constexpr uint32_t kPrime = 1613;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::CameraNode::kTypeId, kPrime);

    enum OutputMode : int32_t { SideBySide = 0, ViewLeft = 1, ViewRight = 2, Anaglyph = 3, Checkerboard = 4 };

    StereoCameraNode();
    ~StereoCameraNode() override;

    uint32_t GetTypeId() const override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    EditorObjectRenderer* GetEyePairRenderer() const { return m_eyePairDrawing.GetRenderer(); }
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void PrepareFrame(Scenegraph::RenderContext* context) override;

    // The view-space translation that the eye's offset matrix applies: the
    // scene moves right by d for the left eye (which sits at -d on the
    // camera's x axis) and left by d for the right eye.
    static Core::Vector3 EyeShift(int32_t eye, float distance);

    // The default composition effect, shared by every stereo camera.
    BaseShader* GetDefaultShader() const { return m_defaultShader; }

    Scenegraph::Envelope m_interocularDistance;
    int32_t m_outputMode = SideBySide;
    BaseShader* m_shaderOverride = nullptr; // not owned

private:
    BaseShader* m_defaultShader = nullptr; // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;        // one reference on the shared quad
    EyePairViewportDrawing m_eyePairDrawing;
};

inline constexpr Scenegraph::Parameter<StereoCameraNode> kStereoCameraNodeParameters[] = {
        {&StereoCameraNode::m_interocularDistance, "Interoccular Distance", "0.1"},
};
constexpr const auto& ParametersOf(const StereoCameraNode*) { return kStereoCameraNodeParameters; }

} // namespace Tessarine::Fwd
