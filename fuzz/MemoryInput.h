#pragma once
// Fuzz helper: the input as a memory stream of its own copy, with log
// records swallowed.
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline void QuietLogs()
{
    static const bool quiet = (Tessarine::Core::SetLogCallback([](int, const std::string&, int, const std::string&,
                                                                  const std::string&) { return true; }),
                               true);
    (void)quiet;
}

inline void OpenCopy(Tessarine::Core::MemStream& stream, const uint8_t* data, size_t size)
{
    QuietLogs();
    uint8_t* copy = new uint8_t[size ? size : 1];
    if (size) std::memcpy(copy, data, size);
    stream.Open(copy, size, true);
}
