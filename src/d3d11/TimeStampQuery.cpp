#include "d3d11/TimeStampQuery.h"

#include "d3d11/Query.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::D3D11 {

TimeStampQuery::~TimeStampQuery()
{
    if (m_timestamp) m_timestamp->Release();
    if (m_disjoint) m_disjoint->Release();
    m_timestamp = nullptr;
    m_disjoint = nullptr;
}

bool TimeStampQuery::Create()
{
    if (!m_timestamp) m_timestamp = new Query();
    if (!m_disjoint) m_disjoint = new Query();
    m_timestamp->Create(Platform::Gpu::QUERY_TIMESTAMP);
    m_disjoint->Create(Platform::Gpu::QUERY_TIMESTAMP_DISJOINT);
    return true;
}

void TimeStampQuery::Issue()
{
    if (!m_timestamp || !m_disjoint) return;
    m_disjoint->Begin();
    m_timestamp->End();
    m_disjoint->End();
}

bool TimeStampQuery::Resolve()
{
    if (!m_timestamp || !m_disjoint) return true;
    m_timestamp->GetResult();
    m_disjoint->GetResult();
    m_time = m_timestamp->GetValue();
    m_frequency = m_disjoint->GetValue();
    m_wasDisjoint = m_disjoint->IsDisjoint();
    return true;
}

} // namespace Tessarine::D3D11
