#pragma once
// The gradient types placed like objects ("Gradient 2D", "Gradient 3D"):
// a shaded node type whose two colours ("Colour 0", "Colour 1") the type
// keeps and copies into its run-time node on apply and every frame (an
// animated colour changes no property).

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

struct GradientColourValues : PostFxShaderValue {
    float m_colour0[4] = {0, 0, 0, 1};
    float m_colour1[4] = {1, 1, 1, 1};
};

template <class Self, class Runtime>
class GradientTypeOf : public ShadedTypeOf<Self, FwdBaseNode, Runtime, GradientColourValues> {
public:
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseNode::Update(context);
        ApplyOwn(this->m_node);
    }
    void ApplyOwn(Runtime& node) const
    {
        std::copy(this->m_colour0, this->m_colour0 + 4, node.m_colour0);
        std::copy(this->m_colour1, this->m_colour1 + 4, node.m_colour1);
    }
};

} // namespace Tessarine::FwdFX
