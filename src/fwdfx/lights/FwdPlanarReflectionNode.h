#pragma once
// "Planar Reflection": the document side of the planar mirror. Its
// transform places the mirror; "Colour" tints it, "Reflection Blend
// Amount" (animatable) mixes reflection and tint, "Width"/"Height" size
// the reflection target (below 2 written as 1) and "Shader" replaces the
// built-in mirror effect.

#include "fwd/images/PlanarReflectionNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPlanarReflectionNode : public FwdBaseNode {
public:
    FwdPlanarReflectionNode();
    ~FwdPlanarReflectionNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Planar Reflection"; }

    Fwd::PlanarReflectionNode& GetReflectionNode() { return m_node; }

private:
    Fwd::PlanarReflectionNode m_node;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_colour[4] = {1, 1, 1, 1};
};

} // namespace Tessarine::FwdFX
