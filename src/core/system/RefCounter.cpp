/*
 * Counts an object's references in a plain int, so threads sharing an object must serialise their
 * calls, and logs misuse without stopping it.
 */
#include "core/system/RefCounter.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

namespace {
const char* const kSource = "System\\RefCounter";
}

RefCounter::~RefCounter()
{
    if (m_refCount != 0)
        TESS_LOG(2, kSource, "m_refCount==0") << "deleting refcount object with more than 0 references";
}

void RefCounter::AddRef()
{
    if (m_refCount == 0)
        TESS_LOG(2, kSource, "m_refCount>0") << "adding refcount on 0 refcount object";
    ++m_refCount;
}

int RefCounter::Release()
{
    if (m_refCount == 0)
        TESS_LOG(2, kSource, "m_refCount>0") << "object is already released";
    --m_refCount;
    if (m_refCount == 0) {
        // The count is 0 here, which keeps the destructor's check quiet; no member may be read
        // afterwards.
        delete this;
        return 0;
    }
    return m_refCount;
}

} // namespace Tessarine::Core
