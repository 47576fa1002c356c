#pragma once
// "Viewport Path Tracer": the document side of the viewport path tracer.
// Its integers set the path tracer's lighting mode and the refinement
// rules; its floats drive the run-time node's envelopes; "Shader" and "Path
// Tracer Shader" replace the built-in effects.

#include "fwd/raytrace/ViewportPathTracerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdViewportPathTracerNode : public FwdBaseModifier {
public:
    FwdViewportPathTracerNode();
    ~FwdViewportPathTracerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Viewport Path Tracer"; }

    Fwd::ViewportPathTracerNode& GetTracerNode() { return m_node; }

private:
    Fwd::ViewportPathTracerNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_pathTracerShader = nullptr;
    int32_t m_lightingMode = 0;
    int32_t m_raysPerPixel = 2;
    int32_t m_refinementMode = 0;
    int32_t m_maxIterations = 100;
    int32_t m_minVisibleIterations = 0;
};

} // namespace Tessarine::FwdFX
