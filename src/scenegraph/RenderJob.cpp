/*
 * Counts usage apart from references; an unmatched release is logged and returns early, because
 * decrementing an unsigned 0 would wrap to 4294967295.
 */
#include "scenegraph/RenderJob.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Scenegraph {

void RenderJob::AddUsage() { ++m_usageRefCount; }

void RenderJob::ReleaseUsage()
{
    if (m_usageRefCount == 0) {
        TESS_LOG(2, "RenderJob", "m_usageRefCount > 0") << "render job usage released more often than added";
        return;
    }
    --m_usageRefCount;
}

int32_t RenderJob::GetPriority() { return kDefaultPriority; }

} // namespace Tessarine::Scenegraph
