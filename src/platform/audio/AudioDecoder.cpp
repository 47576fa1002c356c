/*
 * Turns a sound held in memory into interleaved floats. Decode offers the bytes to libsndfile
 * through the callbacks below and, if it refuses them, to libopenmpt through DecodeModule. Both
 * paths grow the sample vector chunk by chunk, replace NaN, clamp to [-1, 1] and count the frames
 * from what was really decoded. On failure the result is left empty.
 */
#include "platform/audio/AudioDecoder.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tessarine::Platform {

namespace {

// A read cursor over the caller's bytes, which are not copied. SeekTo and ReadFrom keep position
// within 0 to size.
struct MemoryFile {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t GetLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t SeekTo(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file->position;
    else if (whence == SEEK_END) base = file->size;
    const sf_count_t target = base + offset;
    // Seeking exactly to the end is allowed; a refused seek leaves the position alone. With 100
    // bytes, SEEK_END and -20 gives 80, while SEEK_END and 1 gives -1.
    if (target < 0 || target > file->size) return -1;
    file->position = target;
    return target;
}

sf_count_t ReadFrom(void* buffer, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // Cuts the request to what is left: at position 90 of 100, asking for 32 bytes gives 10, and
    // at the end 0. A negative count reads nothing.
    const sf_count_t n = std::clamp<sf_count_t>(file->size - file->position, 0, std::max<sf_count_t>(count, 0));
    std::memcpy(buffer, file->data + file->position, size_t(n));
    file->position += n;
    return n;
}

// The sound is opened for reading only, so this just fills the write slot of the callback table.
sf_count_t WriteTo(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

void SetError(std::string* error, const char* text)
{
    if (error) *error = text ? text : "";
}

// Tracker modules (MOD, XM, IT, S3M...) are rendered by libopenmpt: played
// once through, in stereo, at this rate.
constexpr int32_t kModuleRate = 48000;
// A module that plays longer than this is cut there.
constexpr int64_t kMaxModuleFrames = int64_t(kModuleRate) * 60 * 20;

// Expects out.samples to be empty, since the length limit and the frame count both come from the
// vector's size.
bool DecodeModule(const void* data, size_t size, DecodedAudio& out, std::string* error)
{
    int code = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, &code,
                                                                nullptr, nullptr);
    if (!module) {
        SetError(error, "no sound file or module");
        return false;
    }
    openmpt_module_set_repeat_count(module, 0);
    const size_t chunk = 4096;
    std::vector<float>& samples = out.samples;
    // Tested before each chunk, so the last one may run past the limit: full chunks stop at
    // 57,602,048 frames, not 57,600,000.
    while (int64_t(samples.size() / 2) < kMaxModuleFrames) {
        const size_t used = samples.size();
        samples.resize(used + chunk * 2);
        const size_t got = openmpt_module_read_interleaved_float_stereo(module, kModuleRate, chunk, samples.data() + used);
        // Drops the unused tail of the chunk: 1000 frames got on the first pass leave 2000 floats.
        samples.resize(used + got * 2);
        if (got == 0) break;
    }
    openmpt_module_destroy(module);
    for (float& v : samples) v = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    out.channels = 2;
    out.sampleRate = kModuleRate;
    out.frames = int64_t(samples.size() / 2);
    if (out.frames == 0) {
        SetError(error, "no frames");
        // Also clears the channel count and rate set just above.
        out = DecodedAudio();
        return false;
    }
    return true;
}

} // namespace

bool AudioDecoder::Decode(const void* data, size_t size, DecodedAudio& out, std::string* error)
{
    out = DecodedAudio();
    // The size must fit the signed sf_count_t it is cast to below.
    if (!data || size == 0 || size > size_t(std::numeric_limits<sf_count_t>::max())) {
        SetError(error, "no data");
        return false;
    }
    MemoryFile file{static_cast<const uint8_t*>(data), sf_count_t(size), 0};
    SF_VIRTUAL_IO io{GetLength, SeekTo, ReadFrom, WriteTo, Tell};
    SF_INFO info{};
    // libsndfile holds on to the address of the local file struct, so each path from here must
    // close the sound before returning.
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) {
        // Not a sound file libsndfile knows: perhaps a tracker module.
        if (DecodeModule(data, size, out, nullptr)) return true;
        // The module attempt was given no error string, so the reason reported is libsndfile's.
        SetError(error, sf_strerror(nullptr));
        return false;
    }
    // Values of 1.0 rather than 32768/32767 at full scale of integer sources.
    sf_command(sound, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(sound);
        SetError(error, "no channels");
        return false;
    }
    // The frame count in the header may be wrong or unknown (streamed
    // formats): read in pieces until the decoder stops.
    const sf_count_t chunk = 16384;
    std::vector<float>& samples = out.samples;
    const size_t limit = size_t(1) << 31;   // 8 GiB of floats is no sound we play
    for (;;) {
        const size_t used = samples.size();
        if (used >= limit) break;
        samples.resize(used + size_t(chunk) * size_t(info.channels));
        const sf_count_t got = sf_readf_float(sound, samples.data() + used, chunk);
        samples.resize(used + size_t(std::max<sf_count_t>(got, 0)) * size_t(info.channels));
        // A short read is the end: 40000 frames arrive as 16384, 16384 and 7232. An error code
        // below zero counts as no frames.
        if (got < chunk) break;
    }
    sf_close(sound);
    for (float& v : samples) v = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;   // NaN to silence
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    out.frames = int64_t(samples.size() / size_t(info.channels));
    if (out.frames == 0) {
        SetError(error, "no frames");
        out = DecodedAudio();
        return false;
    }
    return true;
}

} // namespace Tessarine::Platform
