#pragma once
// "FXAA": the document side of FXAA anti-aliasing: "Shader" (a custom
// effect, else the node's own) and "Active". No blend properties: the
// effect's result replaces the layer's image.

#include "fwd/postfx/FXAANode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdFXAANode : public PostFxTypeOf<FwdFXAANode, Fwd::FXAANode> {
public:
    static constexpr const char* kClassId = "39E7A804-8F0C-4f5a-A5CA-C566E0F8DF22";
    static constexpr const char* kTypeName = "FXAA";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_active = true, .m_shaderLeads = true};
};

} // namespace Tessarine::FwdFX
