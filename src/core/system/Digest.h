#pragma once
// An FNV-1a digest of bytes, for keys that tell whether what something was
// made from has changed (a kept result is made again when its key differs).
//
//   uint64_t key = Core::kDigestSeed;
//   Core::FoldDigest(key, &value, sizeof(value));

#include <cstddef>
#include <cstdint>

namespace Tessarine::Core {

inline constexpr uint64_t kDigestSeed = 14695981039346656037ull;

inline void FoldDigest(uint64_t& hash, const void* data, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
}

} // namespace Tessarine::Core
