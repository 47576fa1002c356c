#pragma once
// A reference-counted unit of GPU work. References keep it alive; the usage
// count tracks how many of the render manager's lists hold it and never
// deletes it; each list also holds a reference while the job is queued. Lists of jobs run sorted by priority x 100 + list index.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class RenderJob : public Core::RefCounter {
public:
    static constexpr int32_t kDefaultPriority = 100;

    RenderJob() = default;
    ~RenderJob() override = default;

    virtual void AddUsage();
    // Logged and refused at 0: the count never underflows.
    virtual void ReleaseUsage();
    virtual int32_t GetPriority();

    uint32_t GetUsageCount() const { return m_usageRefCount; }

    uint32_t m_usageRefCount = 0;
    int32_t m_listIndex = 0; // position in the list it was last added to
};

} // namespace Tessarine::Scenegraph
