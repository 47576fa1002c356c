#pragma once
// A lock that the thread holding it may take again (each Enter needs its
// Leave).

#include <mutex>

namespace Tessarine::Platform {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    // Takes the lock only when that needs no waiting.
    bool TryEnter() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Tessarine::Platform
