#pragma once
// One GPU query (timestamp, timestamp-disjoint bracket, occlusion, event)
// that follows the render device: device loss releases the query object and
// a reset makes it again with the same kind.
//
//   Query query;
//   query.Create(Platform::Gpu::QUERY_TIMESTAMP);
//   query.End();              // issue
//   if (query.GetResult()) use(query.GetValue());
//
// GetResult waits for the GPU, but never forever: it gives up when the GPU
// reports a failure, when the device is lost, or after the result timeout.
// Reference-counted; main thread only.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Query;
}

namespace Tessarine::D3D11 {

class Query : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    static constexpr double kDefaultResultTimeout = 2.0; // seconds

    Query();
    ~Query() override;

    bool OnLostDevice() override;
    bool OnResetDevice() override;

    // The kind is a query type of the layer (2 timestamp, 3 disjoint...).
    bool Create(int kind);
    bool Begin();
    // Issues the query; its result is pending until GetResult reads it.
    bool End();
    // Reads a pending result (waiting for the GPU); false when nothing was
    // pending (the last result is kept) or the result could not be read.
    bool GetResult();
    // An event query's wait: sleeps until the GPU has done what came before
    // the query (at most the result timeout) instead of polling; false when
    // nothing was pending or the wait failed.
    bool Wait();

    int GetKind() const { return m_kind; }
    bool IsPending() const { return m_pending; }
    Platform::Gpu::Query* GetQuery() const { return m_query; }
    // The 64-bit value read last (ticks, samples; the frequency for the
    // disjoint kind).
    uint64_t GetValue() const { return m_result[0]; }
    // The disjoint flag of the disjoint kind's last result.
    bool IsDisjoint() const { return (m_result[1] & 0xFFFFFFFFu) != 0; }
    // How long GetResult waits at most.
    void SetResultTimeout(double seconds) { m_resultTimeout = seconds; }

protected:
    bool CreateQuery();

    Platform::Gpu::Query* m_query = nullptr;
    int m_kind = 0;
    uint64_t m_result[2] = {0, 0};
    bool m_pending = false;
    double m_resultTimeout = kDefaultResultTimeout;
};

} // namespace Tessarine::D3D11
