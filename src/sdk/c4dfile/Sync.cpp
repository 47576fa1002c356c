/*
 * Provides the sleep, the tolerant comparison of doubles and the reader-writer lock. Both lock
 * calls read the word, try a compare-and-swap when it looks free for them and otherwise back off,
 * with a counter that starts at 1 and moves from pauses through yields to sleeps. Acquire on
 * taking and release on giving back make one holder's writes visible to the next.
 */
#include "sdk/c4dfile/Sync.h"

#include <chrono>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Tessarine::c4dfile
{

namespace
{
void SyncPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins while the counter is small, then yields, then sleeps 1 ms per try.
void SyncBackOff(int32_t& a)
{
    // From 1 the pauses run 1, 2, 4 up to 32 and leave 64; 969 yields follow before the first
    // sleep.
    if (a <= 32) {
        for (int32_t i = 0; i < a; ++i) SyncPause();
        a *= 2;
    } else if (a <= 1032) {
        std::this_thread::yield();
        ++a;
    } else {
        SleepMilliseconds(1);
    }
}
} // namespace

void SleepMilliseconds(int32_t ms)
{
    if (ms <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool NearlyEqualFloat64(double a, double b)
{
    int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    // The difference in 128 bits' worth of range: patterns of opposite sign
    // are far apart and must not wrap around.
    const __int128 d = __int128(ia) - __int128(ib);
    return d >= -7 && d <= 7;
}

void SpinRWLock::LockRead()
{
    int32_t a = 1;
    for (;;) {
        int32_t word = m_word.load(std::memory_order_relaxed);
        if ((word & 3) == 0) {
            if (m_word.compare_exchange_weak(word, word + 4, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            a = 1;
            SyncPause();
            continue;
        }
        SyncBackOff(a);
    }
}

void SpinRWLock::UnlockRead()
{
    m_word.fetch_sub(4, std::memory_order_release);
}

void SpinRWLock::LockWrite()
{
    int32_t a = 1;
    for (;;) {
        int32_t word = m_word.load(std::memory_order_relaxed);
        if (word == 0 || word == 2) {
            if (m_word.compare_exchange_weak(word, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
            a = 1;
            continue;
        }
        // Readers holding 8 become 10, then drain through 6 to 2, which the test above accepts.
        if ((word & 2) == 0) m_word.fetch_or(2, std::memory_order_relaxed);
        SyncBackOff(a);
    }
}

void SpinRWLock::UnlockWrite()
{
    // This also clears the waiting bit; writers still waiting set it again on their next pass.
    m_word.store(0, std::memory_order_release);
}

} // namespace Tessarine::c4dfile
