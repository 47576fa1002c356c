// tessarine-encoder: the program a video export hands its frames to.
//
//   tessarine-encoder NAME
//
// NAME is the shared-memory block an exporter made (with the signals
// NAME_event and NAME_consumedevent). The first record is the start record
// (size, kind, codec, frame rate, output path); every further record is a
// frame, until the record with index -1 ends the stream. Each record is
// copied out of the block and acknowledged before it is encoded, so the
// engine renders the next frame while this one is written.
//
// Exit codes: 0 the file was written; 1 bad arguments; 2 the block or its
// signals could not be opened; 3 the start record was not understood or the
// output could not be made (later records are still taken and dropped, so
// the engine never waits on us); 4 an encoding or writing error; 5 the
// engine went silent for longer than the idle limit.

#include "encoder/MovieEncoder.h"
#include "platform/os/SharedMemory.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Tessarine::Encoder::MovieEncoder;
using Tessarine::Encoder::StartRecord;

namespace {

constexpr uint32_t kStartMagic = 0xBAADF00Du;
constexpr uint32_t kStartRecordSize = 8232;
constexpr uint32_t kHeaderSize = 12;
// How long the engine may stay silent between two records.
constexpr uint32_t kIdleLimitMs = 120000;

uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

bool ParseStart(const uint8_t* block, size_t size, StartRecord& start)
{
    if (size < kStartRecordSize || ReadU32(block) != kStartMagic) return false;
    start.m_width = ReadU32(block + 4);
    start.m_height = ReadU32(block + 8);
    start.m_type = ReadU32(block + 12);
    start.m_codec = ReadU32(block + 16);
    start.m_quality = ReadU32(block + 20);
    start.m_alpha = ReadU32(block + 24) != 0;
    std::memcpy(&start.m_frameRate, block + 32, 8);
    const char* path = reinterpret_cast<const char*>(block + 40);
    const size_t length = strnlen(path, 8192);
    // A path without its terminator was cut short: never write elsewhere.
    if (length == 8192) return false;
    start.m_path.assign(path, length);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: tessarine-encoder SHARED-MEMORY-NAME\n");
        return 1;
    }
    const std::string name = argv[1];
    av_log_set_level(AV_LOG_ERROR);
    int error = 0;
    Tessarine::Platform::SharedMemory block;
    Tessarine::Platform::NamedSemaphore written, consumed;
    if (!block.Open(name, &error) || !written.Open(name + "_event", &error) ||
        !consumed.Open(name + "_consumedevent", &error)) {
        std::fprintf(stderr, "tessarine-encoder: cannot open %s (error %d)\n", name.c_str(), error);
        return 2;
    }
    const uint8_t* data = block.Data();
    const size_t size = block.Size();

    if (!written.Wait(kIdleLimitMs)) return 5;
    StartRecord start;
    MovieEncoder encoder;
    int result = 0;
    if (!ParseStart(data, size, start)) {
        std::fprintf(stderr, "tessarine-encoder: the start record is not understood\n");
        result = 3;
    } else if (!encoder.Open(start)) {
        std::fprintf(stderr, "tessarine-encoder: %s\n", encoder.GetError().c_str());
        result = 3;
    }
    consumed.Post();

    std::vector<uint8_t> frame;
    for (;;) {
        if (!written.Wait(kIdleLimitMs)) {
            std::fprintf(stderr, "tessarine-encoder: no record for %u ms; giving up\n", kIdleLimitMs);
            encoder.Finish();
            return 5;
        }
        if (size < kHeaderSize) return 2;
        const int32_t index = int32_t(ReadU32(data));
        const uint64_t frameBytes = ReadU32(data + 4), audioBytes = ReadU32(data + 8);
        if (index == -1) {
            // The engine closes its side once this is acknowledged; the
            // file is finished afterwards.
            consumed.Post();
            break;
        }
        const bool fits = kHeaderSize + frameBytes + audioBytes <= size;
        if (fits && result == 0) frame.assign(data + kHeaderSize, data + kHeaderSize + frameBytes);
        consumed.Post();
        if (!fits) {
            std::fprintf(stderr, "tessarine-encoder: frame %d does not fit the block\n", index);
            if (result == 0) result = 4;
            continue;
        }
        if (result == 0 && !encoder.WriteFrame(frame.data(), frame.size(), index)) {
            std::fprintf(stderr, "tessarine-encoder: frame %d: %s\n", index, encoder.GetError().c_str());
            result = 4;
        }
    }
    if (result == 0 && !encoder.Finish()) {
        std::fprintf(stderr, "tessarine-encoder: %s\n", encoder.GetError().c_str());
        result = 4;
    }
    return result;
}
