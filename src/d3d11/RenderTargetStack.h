#pragma once
// The render device's stack of output bindings. Each entry names up to eight
// colour targets, an optional depth stencil (bound read-only on request) and
// a viewport. Whoever draws into an intermediate target pushes an entry,
// draws and pops; the entry below is bound again.
//
//   device->PushRenderTargets(&target, 1, depth, false); // bound at once
//   ... draw ...
//   device->PopRenderTargets();                           // previous binding
//
// Entries hold plain pointers and take no references: a target must outlive
// the entries that name it. Binding goes through RenderDevice::SetRenderTargets
// (its size checks and messages apply). Main thread only.

#include "core/system/DynamicArray.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class DepthStencil;
class RenderTarget;

class RenderTargetStack {
public:
    static constexpr uint32_t kMaxTargets = 8;

    struct Entry {
        RenderTarget* m_renderTargets[kMaxTargets] = {};
        DepthStencil* m_depthStencil = nullptr;
        uint32_t m_count = 0;
        Platform::Gpu::Viewport m_viewport;
        bool m_readOnlyDepth = false;

        // Keeps at most eight targets. The viewport starts at (0, 0) with the
        // depth range 0..1 and takes the size of the first target, else of
        // the depth stencil; with neither it is empty.
        void Set(RenderTarget* const* targets, DepthStencil* depthStencil, uint32_t count, bool readOnlyDepth);
    };

    RenderTargetStack() = default;
    RenderTargetStack(const RenderTargetStack&) = delete;
    RenderTargetStack& operator=(const RenderTargetStack&) = delete;

    // Appends a copy; binds nothing.
    void Push(const Entry& entry);
    // Builds an entry, pushes it and applies it. Always true.
    bool Push(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil, bool readOnlyDepth);
    // Drops the top entry and binds the one below (nothing when the stack
    // became empty); an empty stack is reported and answers false.
    bool Pop();
    // Binds the top entry with its viewport and a scissor rectangle of the
    // viewport's size at (0, 0); an empty stack unbinds every output.
    bool Apply();
    // Clears the top entry's targets to the colour and its depth stencil to
    // the depth (stencil 0).
    bool Clear(const float colour[4], float depth);
    // Changes and sets the top entry's viewport; nothing on an empty stack.
    void SetViewport(const Platform::Gpu::Viewport& viewport);
    // The top entry's target in the slot, null past its count.
    RenderTarget* GetRenderTarget(uint32_t slot);
    // Keeps the first entries that fit; the count never exceeds the capacity.
    void Reserve(uint32_t capacity);

    uint32_t GetCount() const { return uint32_t(m_entries.GetCount()); }
    uint32_t GetCapacity() const { return uint32_t(m_entries.GetCapacity()); }
    // Null on an empty stack.
    const Entry* GetTop() const;
    const Entry& GetEntry(uint32_t index) const { return m_entries[int32_t(index)]; }

private:
    DynamicArray<Entry> m_entries;
};

} // namespace Tessarine::D3D11
