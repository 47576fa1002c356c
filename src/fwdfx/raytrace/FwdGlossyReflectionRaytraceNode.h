#pragma once
// "Glossy Reflection Raytracer": the document side of the glossy reflection
// node. "Shader" replaces the built-in effect, "Num Samples" and "Downsample
// 2x2 Enabled" go to the embedded run-time node, "Brightness" and "Envmap
// Brightness" drive its envelopes.

#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGlossyReflectionRaytraceNode : public FwdBaseModifier {
public:
    FwdGlossyReflectionRaytraceNode();
    ~FwdGlossyReflectionRaytraceNode() override;

    const char* GetTypeName() const override { return "Glossy Reflection Raytracer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::GlossyReflectionRaytraceNode& GetRaytraceNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    int32_t m_numSamples = 8;
    Fwd::GlossyReflectionRaytraceNode m_node;
};

} // namespace Tessarine::FwdFX
