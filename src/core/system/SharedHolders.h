#pragma once
// The release step of an entry shared through a table of unique entries
// (texts, property descriptions): a holder that is not the last lets go
// without the table's lock; one that may be the last takes the lock, where
// no look-up can hand the entry out again, and removes the entry from the
// table if it was. The caller deletes an entry this answers true for.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Tessarine::Core {

template <class Entry, class Erase>
bool ReleaseSharedHolder(Entry& entry, std::mutex& tableLock, Erase&& erase) noexcept
{
    uint32_t holders = entry.m_holders.load(std::memory_order_relaxed);
    while (holders > 1)
        if (entry.m_holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel)) return false;
    const std::lock_guard<std::mutex> guard(tableLock);
    if (entry.m_holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    erase();
    return true;
}

} // namespace Tessarine::Core
