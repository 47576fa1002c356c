#pragma once
// For nodes that the scene walk (Update or Render) and the processing pass
// (ProcessFrame) both reach in a frame, but whose per-frame work (stepping
// a clock, reading a sound, queueing a chain) must run once: a frame is
// known by the context's absolute time.

#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

class OncePerFrame {
public:
    // True the first time it is asked in a frame; false again until the
    // absolute time changes.
    bool First(const RenderContext& context)
    {
        if (m_seen && context.m_absoluteTime == m_time) return false;
        m_seen = true;
        m_time = context.m_absoluteTime;
        return true;
    }
    // The next question is a frame's first again.
    void Reset() { m_seen = false; }

private:
    bool m_seen = false;
    float m_time = 0.0f;
};

} // namespace Tessarine::Scenegraph
