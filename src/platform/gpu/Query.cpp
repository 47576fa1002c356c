/*
 * Frees whichever GL object a query holds, a query object or a fence, and tells callers how many
 * bytes its result takes.
 */
#include "platform/gpu/Query.h"

#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

Query::~Query()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_query) gl.DeleteQueries(1, &m_query);
    if (m_fence) gl.DeleteSync(static_cast<GLsync>(m_fence));
}

uint32_t Query::GetDataSize() const
{
    switch (m_desc.Query) {
    case QUERY_EVENT: return sizeof(int32_t);
    case QUERY_OCCLUSION:
    case QUERY_TIMESTAMP: return sizeof(uint64_t);
    case QUERY_TIMESTAMP_DISJOINT: return sizeof(QueryDataTimestampDisjoint);
    }
    // Reached only by a kind outside the four above.
    return 0;
}

} // namespace Tessarine::Platform::Gpu
