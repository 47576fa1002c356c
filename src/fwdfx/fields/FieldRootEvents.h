#pragma once
// What the root-like field node types (the field root and the level-set
// root) do alike with events and input links.

#include "fxbase/application/Event.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::FwdFX {

// A time event at the start (below 0.001 s), an out-of-range event and a
// reset-state event clear the grids at the next update; going out of range
// also releases them.
template <class RootNode> void ApplyFieldRootEvent(FXBase::Event& event, RootNode& node)
{
    switch (event.GetType()) {
    case FXBase::EVENT_TIME:
        if (event.GetTime() * 0.01 < 0.001) node.m_needsReset = 1;
        break;
    case FXBase::EVENT_OUTOFRANGE:
        node.ReleaseFrameResources();
        node.m_needsReset = 1;
        break;
    case FXBase::EVENT_RESETSTATE: node.m_needsReset = 1; break;
    default: break;
    }
}

// Plain scene-graph nodes, modifiers, and field emitters, affectors and
// renderers, generators, particle affectors and meshing emitters; post
// processes when the root takes them.
inline bool FieldRootAcceptsInput(uint32_t runtimeTypeId, bool postProcesses)
{
    if (runtimeTypeId == 3) return true;
    // The field root also runs post processes and object deformers over
    // its output.
    if (postProcesses && (runtimeTypeId % 431u == 0 || runtimeTypeId % 499u == 0)) return true;
    for (uint32_t prime : {1499u, 1493u, 1511u, 1823u, 421u, 1867u, 13u})
        if (runtimeTypeId % prime == 0) return true;
    return false;
}

} // namespace Tessarine::FwdFX
