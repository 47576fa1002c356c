#pragma once
// Test support: runs work on a thread of a small stack, where a walk that
// recurses once per level of a deep input runs out of room.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace TessTest {

inline void RunOnSmallStack(const std::function<void()>& work, size_t stackBytes = 256 * 1024)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace TessTest
