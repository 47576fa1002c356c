// HAP decoding of a 1080p clip on one core: our reader and decoder, to the
// block rows of a texture, against libavcodec's HAP decoder (which goes on
// to RGBA). The clips are made by ffmpeg into /tmp when the run starts.

#include "core/system/LogMessage.h"
#include "video/HapDecode.h"
#include "video/MovFile.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::TessarineVideo;

namespace {

// Times the decoding of six generated HAP clips, each by our decoder with and without reading the
// file, and by libavcodec. Register ties each clip to its three benchmarks; every benchmark
// function then loads its clip through LoadClip, which makes the file if it is absent and keeps
// all its frames in memory. The timed loops walk those frames in a circle, one frame per
// iteration, so the fps counter is iterations over time. A failure at any stage marks the
// benchmark as skipped with a message.
constexpr int Width = 1920, Height = 1080, Frames = 30;

// One row of the benchmark table: the name goes into the file path and the benchmark's name, the
// options into the ffmpeg command. bc3 picks the block size: 16 bytes per 4 x 4 block when set, 8
// when not, and the buffer sizes in BM_Tessarine follow from it.
struct Clip {
    const char* name;
    const char* options;
    bool bc3;
};

// The test picture is mostly flat and compresses far better than footage;
// the noisy clips show frames that snappy can hardly shrink.
const Clip Clips[] = {
    {"hap", "-format hap", false},
    {"hap_chunks4", "-format hap -chunks 4", false},
    {"hap_q", "-format hap_q", true},
    {"hap_alpha", "-format hap_alpha", true},
    {"hap_noisy", "-vf noise=alls=40:allf=t -format hap", false},
    {"hap_q_noisy", "-vf noise=alls=40:allf=t -format hap_q", true},
};

// Gives the clip's path, or an empty string when ffmpeg fails. A file already at that path is used
// as it is, so changed options take effect only after the old file is deleted.
std::string ClipPath(const Clip& clip)
{
    const std::string path = std::string("/tmp/tess_bench_hap_1080p_") + clip.name + ".mov";
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " +
                                    std::to_string(Frames) + " -pix_fmt rgba -c:v hap " + clip.options + " " + path;
        if (std::system(command.c_str()) != 0) return std::string();
    }
    return path;
}

// The clip's stored frames, read once.
struct StoredClip {
    std::vector<std::vector<uint8_t>> frames;
    std::string codec;
};

// The caller owns the movie and it stays open afterwards, so BM_Tessarine can read the same frames
// again inside its timed loop. False also covers a clip without frames, which keeps the modulo in
// the loops from dividing by zero.
bool LoadClip(const Clip& clip, StoredClip& out, MovFile& movie)
{
    const std::string path = ClipPath(clip);
    if (path.empty() || !movie.Open(path)) return false;
    out.codec = movie.GetCodecName();
    for (uint32_t i = 0; i < movie.GetFrameCount(); ++i) {
        std::vector<uint8_t> frame(movie.GetFrameSize(i) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        if (!movie.ReadFrame(i, frame.data(), frame.size())) return false;
        // Drops the padding from the size only: shrinking a vector keeps its allocation, so the
        // zeroed bytes still follow the frame.
        frame.resize(movie.GetFrameSize(i));
        out.frames.push_back(std::move(frame));
    }
    return !out.frames.empty();
}

// What the prefetcher does per frame: read, decode, copy the block rows into
// the mapped texture at its pitch.
void BM_Tessarine(benchmark::State& state, const Clip& clip, bool readFromFile)
{
    MovFile movie;
    StoredClip stored;
    if (!LoadClip(clip, stored, movie)) {
        state.SkipWithError("no clip (is ffmpeg installed?)");
        return;
    }
    // A byte per pixel for BC3, half a byte otherwise: 2,073,600 or 1,036,800 bytes for a frame.
    const unsigned capacity = clip.bc3 ? Width * Height : Width * Height / 2;
    // Bytes in one row of blocks, four pixel rows high: 480 blocks of 16 bytes make 7,680, of 8
    // bytes 3,840. 1080 / 4 gives 270 such rows.
    const size_t rowBytes = size_t(clip.bc3 ? 4 : 2) * Width;
    const size_t pitch = rowBytes + 256;
    std::vector<uint8_t> read(capacity * 2), decoded(capacity), texture(pitch * (Height / 4));
    size_t frame = 0;
    for (auto _ : state) {
        const uint8_t* input = stored.frames[frame].data();
        unsigned size = unsigned(stored.frames[frame].size());
        // The size still comes from the stored copy, which is the same frame of the same movie.
        if (readFromFile) {
            if (!movie.ReadFrame(int64_t(frame), read.data(), read.size())) {
                state.SkipWithError("read failed");
                break;
            }
            input = read.data();
        }
        unsigned written = 0, format = 0;
        if (HapDecode(input, size, 0, &HapRunJobsInOrder, nullptr, decoded.data(), capacity, &written, &format) !=
            HapResultSuccess) {
            state.SkipWithError("decode failed");
            break;
        }
        // The decoded rows lie tightly packed while the target's are pitch bytes apart, so each is
        // copied by itself: without BC3, row 1 goes from byte 3,840 to byte 4,096.
        for (int row = 0; row < Height / 4; ++row)
            std::memcpy(texture.data() + row * pitch, decoded.data() + row * rowBytes, rowBytes);
        benchmark::ClobberMemory();
        frame = (frame + 1) % stored.frames.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Libavcodec(benchmark::State& state, const Clip& clip)
{
    MovFile movie;
    StoredClip stored;
    if (!LoadClip(clip, stored, movie)) {
        state.SkipWithError("no clip (is ffmpeg installed?)");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HAP);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        state.SkipWithError("no HAP decoder in libavcodec");
        return;
    }
    context->width = Width;
    context->height = Height;
    // libavcodec's HAP decoder picks its texture format by this tag, so it has to be set before
    // avcodec_open2.
    context->codec_tag = MKTAG(stored.codec[0], stored.codec[1], stored.codec[2], stored.codec[3]);
    // One thread keeps the comparison on one core and lets each packet sent give its picture
    // straight away, as the loop expects.
    context->thread_count = 1;
    std::vector<AVPacket*> packets;
    AVFrame* picture = av_frame_alloc();
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("avcodec_open2 failed");
    } else {
        // The packets are built ahead of the timed loop, so copying the stored bytes is not
        // counted.
        for (const auto& bytes : stored.frames) {
            AVPacket* packet = av_packet_alloc();
            av_new_packet(packet, int(bytes.size()));
            std::memcpy(packet->data, bytes.data(), bytes.size());
            packet->flags |= AV_PKT_FLAG_KEY;
            packets.push_back(packet);
        }
        size_t frame = 0;
        for (auto _ : state) {
            if (avcodec_send_packet(context, packets[frame]) < 0 || avcodec_receive_frame(context, picture) < 0) {
                state.SkipWithError("libavcodec decode failed");
                break;
            }
            av_frame_unref(picture);
            frame = (frame + 1) % packets.size();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Reached after a failed open or decode too; the list is then empty or complete, and either
    // way everything allocated is freed.
    for (AVPacket* packet : packets) av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&context);
}

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

int Register()
{
    Tessarine::Core::SetLogCallback(&Quiet);
    for (const Clip& clip : Clips) {
        benchmark::RegisterBenchmark((std::string("Tessarine_FromFile/") + clip.name).c_str(), BM_Tessarine, clip,
                                     true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Tessarine/") + clip.name).c_str(), BM_Tessarine, clip, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Libavcodec/") + clip.name).c_str(), BM_Libavcodec, clip)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

// The clips' benchmarks are registered, and the engine's log silenced,
// only when this suite runs.
int RunSuite(int argc, char** argv)
{
    Register();
    return TessBench::RunSuiteBenchmarks(argc, argv);
}

} // namespace

TESS_BENCH_SUITE_MAIN(RunSuite);
