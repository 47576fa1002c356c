#pragma once
// The shared properties a post-effect node type has and where they stand
// among its own rows: the blend and channel properties, "Active" ahead of
// the rows, "Shader" ahead of or after them (ahead of "Active" too where it
// leads). A post effect's node-type declaration gives its shape (kShape)
// where it is not the default.

#include <cstdint>

namespace Tessarine::Fwd {

// The node-graph category of the post effects.
inline constexpr int32_t kPostEffectGraphCategory = 7;

struct PostFxShape {
    bool m_blend = true;
    bool m_channels = true;
    bool m_active = false;
    bool m_shader = true;
    bool m_shaderFirst = false;
    bool m_shaderLeads = false;
};

} // namespace Tessarine::Fwd
