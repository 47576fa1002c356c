#pragma once
// For targets whose reader opens files by name: the fuzz input written to a
// file of this process, with log records swallowed.

#include "MemoryInput.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace TessFuzz {

// The file's path, or empty when it could not be written.
inline std::string WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    QuietLogs();
    const std::string path = std::string("/tmp/fuzz_") + name + "_" + std::to_string(::getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written ? path : std::string();
}

} // namespace TessFuzz
