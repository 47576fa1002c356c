#pragma once
// Queries: events (fences), occlusion, timestamps and the timestamp-disjoint
// bracket (nanosecond ticks, never disjoint).

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

class Query final : public DeviceChild {
public:
    Query(Device* device, const QueryDesc& desc) : DeviceChild(device), m_desc(desc) {}
    ~Query() override;

    void GetDesc(QueryDesc* desc) const { *desc = m_desc; }
    // Bytes GetData writes for this query type.
    uint32_t GetDataSize() const;

    QueryDesc m_desc;
    uint32_t m_query = 0; // GL query object (occlusion, timestamp)
    void* m_fence = nullptr; // GL sync object (event)
    bool m_issued = false;
};

} // namespace Tessarine::Platform::Gpu
