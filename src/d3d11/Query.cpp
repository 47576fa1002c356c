/*
 * Runs a GPU query through issue and readback: End marks it pending, and GetResult or Wait
 * consumes that mark, so each End yields at most one result. Registration as a device listener
 * lets the query object be dropped on device loss and made again on reset, while m_kind and the
 * last m_result survive both.
 */
#include "d3d11/Query.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Query.h"

#include <chrono>
#include <thread>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kQuerySource = "Query";

// A missing render device counts as lost, so that GetResult stops polling then too.
bool DeviceIsLost()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return !device || device->IsDeviceLost();
}

} // namespace

Query::Query() { AddDeviceListener(this); }

Query::~Query()
{
    RemoveDeviceListener(this);
    if (m_query) m_query->Release();
    m_query = nullptr;
}

bool Query::CreateQuery()
{
    Gpu::Device* device = GetGpuDevice();
    Gpu::QueryDesc desc;
    desc.Query = Gpu::QueryType(m_kind);
    desc.MiscFlags = 0;
    if (!device || Gpu::FAILED(device->CreateQuery(&desc, &m_query)) || !m_query) {
        m_query = nullptr;
        TESS_LOG(2, kQuerySource, "false") << "unable to create query";
        return false;
    }
    return true;
}

bool Query::Create(int kind)
{
    m_kind = kind;
    m_pending = false;
    if (m_query) m_query->Release();
    m_query = nullptr;
    return CreateQuery();
}

bool Query::Begin()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_query || !context) {
        TESS_LOG(2, kQuerySource, "false") << "invalid query";
        return false;
    }
    context->Begin(m_query);
    return true;
}

bool Query::End()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_query || !context) {
        TESS_LOG(2, kQuerySource, "false") << "invalid query";
        return false;
    }
    context->End(m_query);
    m_pending = true;
    return true;
}

bool Query::Wait()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_query || !context || !m_pending) return false;
    // The mark is cleared even if the wait fails, and m_result is not written, so GetResult
    // answers false after a Wait until the next End. The timeout goes in as nanoseconds: 2.0
    // seconds become 2,000,000,000.
    m_pending = false;
    const bool done = context->WaitForEvent(m_query, uint64_t(m_resultTimeout * 1e9));
    if (!done) TESS_LOG(2, kQuerySource, "false") << "query result not available";
    return done;
}

bool Query::GetResult()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_query || !context) {
        TESS_LOG(2, kQuerySource, "false") << "invalid query";
        return false;
    }
    if (!m_pending) return false;
    // The disjoint kind returns a 64-bit frequency followed by a flag, 16 bytes with padding; for
    // the other kinds data[1] stays 0 and IsDisjoint answers false.
    const uint32_t size = m_kind == Gpu::QUERY_TIMESTAMP_DISJOINT ? 16 : 8;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        uint64_t data[2] = {0, 0};
        const Gpu::HRESULT result = context->GetData(m_query, data, size, 0);
        if (result == Gpu::S_OK) {
            m_result[0] = data[0];
            m_result[1] = data[1];
            break;
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (Gpu::FAILED(result) || DeviceIsLost() || waited > m_resultTimeout) {
            // A GPU that stopped answering (removed, lost) would keep us here.
            m_pending = false;
            TESS_LOG(2, kQuerySource, "false") << "query result not available";
            return false;
        }
        std::this_thread::yield();
    }
    m_pending = false;
    return true;
}

bool Query::OnLostDevice()
{
    if (m_query) m_query->Release();
    m_query = nullptr;
    // What was issued on the lost device can no longer be read, so nothing stays pending.
    m_pending = false;
    return true;
}

bool Query::OnResetDevice()
{
    // A failed creation leaves m_query null; Begin, End and GetResult then log an invalid query.
    if (!m_query) CreateQuery();
    return true;
}

} // namespace Tessarine::D3D11
