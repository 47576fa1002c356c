#pragma once
// Small helpers of the library: a sleep that tolerates negative times, a
// tolerant comparison of doubles and a reader-writer spin lock in one word.

#include <atomic>
#include <cstdint>

namespace Tessarine::c4dfile
{

// Sleeps ms milliseconds; a negative time sleeps 0.
void SleepMilliseconds(int32_t ms);

// True when the two bit patterns, read as signed 64-bit integers, differ by
// at most 7 (7 units in the last place for values of one sign; +0 and -0 are
// far apart).
bool NearlyEqualFloat64(double a, double b);

// Reader-writer spin lock in one word: bit 0 a writer holds it, bit 1 a
// writer waits, every reader counts 4. A waiting writer keeps new readers
// out. Not re-entrant.
class SpinRWLock
{
public:
    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

    int32_t Word() const { return m_word.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_word{0};
};

} // namespace Tessarine::c4dfile
