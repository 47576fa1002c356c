#pragma once
// Decoding of whole sound files held in memory: WAV, AIFF, FLAC, Ogg Vorbis,
// Opus and MP3, through libsndfile's virtual I/O (no file is opened), and
// tracker modules (MOD, XM, IT, S3M...), rendered once through in stereo at
// 48 kHz by libopenmpt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform {

struct DecodedAudio {
    std::vector<float> samples;   // interleaved by channel, in [-1, 1]
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int64_t frames = 0;
};

class AudioDecoder {
public:
    // False (with the decoder's reason in error, when given) for data that
    // is no sound file, has no channels or no frames.
    static bool Decode(const void* data, size_t size, DecodedAudio& out, std::string* error = nullptr);
};

} // namespace Tessarine::Platform
