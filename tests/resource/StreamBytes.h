#pragma once
// Test helpers for the readers and writers that work on streams: what an
// object saves, as bytes; a load from bytes; little-endian words as bytes.

#include "core/system/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TessTest {

template <typename T>
std::string SavedBytes(const T& object)
{
    Tessarine::Core::MemStream stream;
    EXPECT_TRUE(object.Save(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Load or LoadCache, whichever the object reads with.
template <typename T, typename Reader>
bool LoadBytes(T& object, const std::string& bytes, Reader read)
{
    Tessarine::Core::MemStream stream;
    stream.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
    return (object.*read)(stream);
}

// The words as stored, then zeros bytes of zeros.
inline std::string Words(const std::vector<int32_t>& words, size_t zeros = 0)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4) + std::string(zeros, '\0');
}

} // namespace TessTest
