// Fuzz target: sound files and ".fft" analysis caches, both read from
// untrusted projects. The first byte picks the reader.

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/LogMessage.h"
#include "platform/audio/AudioDecoder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// Matches the callback signature of SetLogCallback and drops its arguments, so log messages print
// nothing here.
bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer runs on the first input only, so the callback is set once per
    // process.
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    if (data[0] & 1) {
        Tessarine::Platform::DecodedAudio decoded;
        Tessarine::Platform::AudioDecoder::Decode(data + 1, size - 1, decoded);
        return 0;
    }
    // The process id keeps parallel fuzz processes off each other's file; one process reuses the
    // same path for every input.
    static const std::string path = "/tmp/tess-fuzz-cache-" + std::to_string(::getpid()) + ".fft";
    // Mode "wb" truncates, so no bytes of a longer earlier input remain, and closing flushes the
    // data before LoadCache opens the path.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    Tessarine::Core::AudioAnalysisBuffer buffer;
    if (buffer.LoadCache(path)) {
        buffer.AddMarker(int32_t(size));
        buffer.AddMarker(0);
        buffer.FinishMarkers();
    }
    return 0;
}
