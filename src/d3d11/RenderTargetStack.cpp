/*
 * Holds the output bindings as a stack in which the top entry describes what is to be bound. The
 * Push that builds an entry, and Pop, change the array first and then call Apply, which reads the
 * new top and sends its targets, viewport and scissor on. The Push that takes a ready entry only
 * stores it, so nothing reaches the device until Apply runs. Clear, SetViewport and
 * GetRenderTarget work on the top entry alone.
 */
#include "d3d11/RenderTargetStack.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::D3D11 {

namespace {

const char* const kRenderTargetStackSource = "RenderTargetStack";

void ReportUnderflow() { TESS_LOG(1, kRenderTargetStackSource, "") << "Error: render target stack underflow."; }

} // namespace

void RenderTargetStack::Entry::Set(RenderTarget* const* targets, DepthStencil* depthStencil, uint32_t count,
                                   bool readOnlyDepth)
{
    m_count = std::min(count, kMaxTargets);
    // All eight slots are written, so an entry set a second time keeps no old pointers. A null
    // array gives null slots while m_count stays as clamped.
    for (uint32_t i = 0; i < kMaxTargets; ++i) m_renderTargets[i] = i < m_count && targets ? targets[i] : nullptr;
    m_depthStencil = depthStencil;
    m_readOnlyDepth = readOnlyDepth;
    m_viewport.TopLeftX = 0.0f;
    m_viewport.TopLeftY = 0.0f;
    m_viewport.MinDepth = 0.0f;
    m_viewport.MaxDepth = 1.0f;
    m_viewport.Width = 0.0f;
    m_viewport.Height = 0.0f;
    // Only slot 0 gives the size: with slot 0 null and slot 1 filled, the depth stencil decides,
    // or the viewport stays 0 by 0.
    if (m_count != 0 && m_renderTargets[0]) {
        m_viewport.Width = float(m_renderTargets[0]->GetWidth());
        m_viewport.Height = float(m_renderTargets[0]->GetHeight());
    } else if (depthStencil) {
        m_viewport.Width = float(depthStencil->GetWidth());
        m_viewport.Height = float(depthStencil->GetHeight());
    }
}

void RenderTargetStack::Push(const Entry& entry) { m_entries.PushBack(entry); }

bool RenderTargetStack::Push(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                             bool readOnlyDepth)
{
    Entry entry;
    entry.Set(targets, depthStencil, count, readOnlyDepth);
    Push(entry);
    Apply();
    return true;
}

bool RenderTargetStack::Pop()
{
    if (m_entries.GetCount() == 0) {
        ReportUnderflow();
        return false;
    }
    // The entry must go before Apply, which binds whatever is then on top.
    m_entries.SetCount(m_entries.GetCount() - 1);
    Apply();
    return true;
}

void RenderTargetStack::Reserve(uint32_t capacity)
{
    m_entries.Reserve(capacity);
    // Entries are cut from the top: Reserve(2) on three entries keeps the lowest two. Nothing is
    // bound here.
    if (uint32_t(m_entries.GetCount()) > capacity) m_entries.SetCount(int32_t(capacity));
}

const RenderTargetStack::Entry* RenderTargetStack::GetTop() const
{
    // Points into the array, so use it before the next push, pop or Reserve.
    return m_entries.GetCount() ? &m_entries[m_entries.GetCount() - 1] : nullptr;
}

bool RenderTargetStack::Apply()
{
    const Entry* top = GetTop();
    if (!top) {
        RenderDevice::SetRenderTargets(nullptr, 0, nullptr, false);
        return true;
    }
    RenderDevice::SetRenderTargets(top->m_renderTargets, top->m_count, top->m_depthStencil, top->m_readOnlyDepth);
    if (Platform::Gpu::Context* context = RenderDevice::GetGpuContext()) {
        context->RSSetViewports(1, &top->m_viewport);
        Platform::Gpu::Rect scissor;
        // The cast drops fractions: a width of 100.5 gives 100.
        scissor.right = int32_t(top->m_viewport.Width);
        scissor.bottom = int32_t(top->m_viewport.Height);
        context->RSSetScissorRects(1, &scissor);
    }
    return true;
}

bool RenderTargetStack::Clear(const float colour[4], float depth)
{
    const Entry* top = GetTop();
    if (!top) {
        ReportUnderflow();
        return false;
    }
    Platform::Gpu::Context* context = RenderDevice::GetGpuContext();
    // Without a context there is nothing to clear, which counts as success; only an empty stack
    // answers false.
    if (!context) return true;
    for (uint32_t i = 0; i < top->m_count; ++i)
        if (RenderTarget* target = top->m_renderTargets[i]) context->ClearRenderTargetView(target->GetView(), colour);
    if (top->m_depthStencil)
        context->ClearDepthStencilView(top->m_depthStencil->GetView(),
                                       Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL, depth, 0);
    return true;
}

void RenderTargetStack::SetViewport(const Platform::Gpu::Viewport& viewport)
{
    if (m_entries.GetCount() == 0) return;
    // Stored in the entry too, so that Apply sets it again when a later push is popped.
    m_entries[m_entries.GetCount() - 1].m_viewport = viewport;
    if (Platform::Gpu::Context* context = RenderDevice::GetGpuContext()) context->RSSetViewports(1, &viewport);
}

RenderTarget* RenderTargetStack::GetRenderTarget(uint32_t slot)
{
    const Entry* top = GetTop();
    if (!top) {
        ReportUnderflow();
        return nullptr;
    }
    return slot < top->m_count ? top->m_renderTargets[slot] : nullptr;
}

} // namespace Tessarine::D3D11
