/*
 * Works out how many items a node's buffers may hold from a memory budget and the widest bindable
 * view. The overrides from the environment are read once and kept, while the view size is asked of
 * the current device at each call.
 */
#include "d3d11/BufferLimits.h"

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Device.h"
#include "platform/os/MemoryLimits.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarine::D3D11 {

uint64_t GetMaxStorageBufferView()
{
    static const uint64_t lowered = [] {
        const char* text = std::getenv("TESS_TEST_STORAGE_VIEW_BYTES");
        return text ? uint64_t(std::strtoull(text, nullptr, 10)) : 0;
    }();
    const Platform::Gpu::Device* device = RenderDevice::GetGpuDevice();
    const uint64_t view = device ? device->m_maxStorageBufferSize : kLeastStorageBufferView;
    // The override can only lower the device's limit; unset, zero or not a number, it has no
    // effect.
    return lowered > 0 ? std::min(view, lowered) : view;
}

uint64_t GetMeshMemoryBudget()
{
    static const uint64_t budget = [] {
        const char* text = std::getenv("TESS_TEST_MESH_BUDGET");
        const unsigned long long value = text ? std::strtoull(text, nullptr, 10) : 0;
        if (value > 0) return uint64_t(value);
        const char* setting = std::getenv("TESSARINE_MESH_BUDGET_MB");
        const unsigned long long megabytes = setting ? std::strtoull(setting, nullptr, 10) : 0;
        // The setting counts megabytes: 512 becomes 536870912 bytes.
        if (megabytes > 0) return uint64_t(megabytes) << 20;
        const uint64_t usable = Platform::Os::UsableMemoryBytes();
        return usable > 0 ? usable / 4 : kMeshMemoryBudget;
    }();
    return budget;
}

std::string ItemLimit::Describe() const
{
    switch (m_bound) {
    case kBudget: return "the " + std::to_string(m_budget >> 20) + " MB budget";
    case kView: return "the " + std::to_string(m_view) + " bytes a storage buffer view binds on this device";
    default: return std::string();
    }
}

ItemLimit MostItems(uint64_t bytesPerItem, uint64_t widestElement, uint64_t budget, uint64_t viewBytes)
{
    ItemLimit limit;
    limit.m_budget = budget;
    limit.m_view = viewBytes;
    limit.m_most = UINT32_MAX;
    // A zero item size skips its limit and avoids the division by zero.
    if (bytesPerItem > 0 && budget / bytesPerItem < limit.m_most) {
        limit.m_most = budget / bytesPerItem;
        limit.m_bound = ItemLimit::kBudget;
    }
    // Compared with the budget's result, so the tighter limit wins and a tie stays with the
    // budget. A 512 MB budget at 48 bytes per item allows 11184810 items; a 128 MB view at 16
    // bytes allows 8388608, so kView is reported.
    if (widestElement > 0 && viewBytes / widestElement < limit.m_most) {
        limit.m_most = viewBytes / widestElement;
        limit.m_bound = ItemLimit::kView;
    }
    return limit;
}

ItemLimit MostItemsOnDevice(uint64_t bytesPerItem, uint64_t widestElement, uint64_t budget)
{
    return MostItems(bytesPerItem, widestElement, budget, GetMaxStorageBufferView());
}

} // namespace Tessarine::D3D11
