// Loads a WAV file given as bytes.
#include "core/system/LogMessage.h"
#include "core/system/WavFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace Tessarine::Core;

namespace {

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps parallel processes from overwriting each other's file; within one
    // process the same path is rewritten for each input.
    static const std::string path = "/tmp/fuzz_wav_file_" + std::to_string(::getpid()) + ".wav";
    static bool once = (SetLogCallback(&Quiet), true);
    (void)once;

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes before Load opens the path.
    std::fclose(file);

    WavFile wav;
    if (wav.Load(path)) {
        // Every sample byte is readable.
        volatile uint8_t sum = 0;
        // The volatile sum keeps the compiler from dropping reads whose result is otherwise
        // unused.
        for (uint32_t i = 0; i < wav.GetDataSize(); ++i) sum = sum + wav.GetData()[i];
    }
    return 0;
}
