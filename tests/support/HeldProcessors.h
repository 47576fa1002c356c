#pragma once
// Work run as on a machine of fewer processors: on a thread held to that many
// of the processors the process may use. The threads it makes, and the
// processes it starts, are held to them too.

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdint>
#include <thread>

namespace TessTest {

// Runs work on this thread (processors 0), or on a thread held to the first
// `processors` allowed processors; fails where the process has fewer.
template <typename Work>
void RunHeldToProcessors(uint32_t processors, const Work& work)
{
    if (processors == 0) {
        work();
        return;
    }
    cpu_set_t allowed, held;
    CPU_ZERO(&allowed);
    CPU_ZERO(&held);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    ASSERT_GE(uint32_t(CPU_COUNT(&allowed)), processors) << "the test needs " << processors << " processors";
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && uint32_t(taken) < processors; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &held);
            ++taken;
        }
    std::thread thread([&] {
        cpu_set_t now;
        CPU_ZERO(&now);
        if (sched_setaffinity(0, sizeof(held), &held) != 0 || sched_getaffinity(0, sizeof(now), &now) != 0 ||
            uint32_t(CPU_COUNT(&now)) != processors) {
            ADD_FAILURE() << "a thread could not be held to " << processors << " processors";
            return;
        }
        work();
    });
    thread.join();
}

} // namespace TessTest
