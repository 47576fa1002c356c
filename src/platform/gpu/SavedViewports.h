#pragma once
// Every viewport a context has bound (all of them, with their count) kept
// when a SavedViewports is made and bound again when it goes: for a draw
// that sets viewports of its own (one per view, say) and must leave the
// caller's as they were. Setting one viewport unbinds the others, so a draw
// that kept only the first would take the caller's other views away.

#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::Platform::Gpu {

class SavedViewports {
public:
    explicit SavedViewports(Context* context) : m_context(context)
    {
        if (!m_context) return;
        m_count = kViewportSlots;
        m_context->RSGetViewports(&m_count, m_viewports);
        m_count = std::min(m_count, kViewportSlots);
    }
    ~SavedViewports()
    {
        if (m_context) m_context->RSSetViewports(m_count, m_viewports);
    }
    SavedViewports(const SavedViewports&) = delete;
    SavedViewports& operator=(const SavedViewports&) = delete;

    // The first viewport kept: a zero-sized one when none was bound.
    const Viewport& First() const { return m_viewports[0]; }
    uint32_t Count() const { return m_count; }

private:
    Context* m_context;
    Viewport m_viewports[kViewportSlots]{};
    uint32_t m_count = 0;
};

} // namespace Tessarine::Platform::Gpu
