// The libav movie module (libtessarine-libav.so): AvMovieDecoder's decoding
// through libavformat, libavcodec and libswscale, loaded with the first
// movie that needs it. Only its factory is exported.
#include "video/AvMovieBackend.h"

#include "core/system/Stream.h"
#include "video/MovieFileFormats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

namespace {

constexpr int IoBufferSize = 64 * 1024;
// Frames after the decoded one that are reached by decoding on rather than
// by seeking to a key frame.
constexpr int32_t DecodeAheadLimit = 16;
// More samples than any movie the engine plays holds; refuses an index that
// would only fill memory.
constexpr size_t MaxFrames = 1u << 24;

// Libavformat expects AVERROR_EOF at the end of the data rather than 0. At most size bytes are
// asked for, so the count fits an int.
int ReadStream(void* opaque, uint8_t* buffer, int size)
{
    auto* stream = static_cast<Core::Stream*>(opaque);
    if (size <= 0) return 0;
    const uint64_t read = stream->Read(buffer, uint64_t(size));
    return read == 0 ? AVERROR_EOF : int(read);
}

// Answers both seeks and size queries; AVSEEK_SIZE only asks for the length and must not move the
// stream. The AVSEEK_FORCE bit is masked off before the origin is compared. In a stream of 1000
// bytes, SEEK_END with -100 goes to 900; targets below 0 or beyond 1000 give -1, while 1000 itself
// is allowed.
int64_t SeekStream(void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<Core::Stream*>(opaque);
    const int64_t size = int64_t(stream->GetSize());
    if (whence & AVSEEK_SIZE) return size;
    int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = int64_t(stream->Tell()) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
    }
    if (target < 0 || target > size) return -1;
    return int64_t(stream->Seek(target, 0));
}

} // namespace

// Decodes single frames by number. Open indexes the presentation times of the whole stream, and a
// frame number is a position in that sorted list. DecodeFrame then either decodes on from the
// current position or seeks first. The position is shared between calls, so one decoder cannot
// serve two threads at once.
class LibavMovieDecoder final : public AvMovieBackend {
public:
    LibavMovieDecoder() = default;
    ~LibavMovieDecoder() override = default;
    LibavMovieDecoder(const LibavMovieDecoder&) = delete;
    LibavMovieDecoder& operator=(const LibavMovieDecoder&) = delete;

    using OpenResult = AvMovieOpenResult;
    using PixelOrder = AvMoviePixelOrder;

    OpenResult Open(std::unique_ptr<Core::Stream> stream) override;
    void Close() override;
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetFrameCount() const override { return int32_t(m_frameTimes.size()); }
    double GetFrameRate() const override { return m_frameRate; }
    double GetFrameTime(int32_t frame) const override;
    int32_t GetFrameAtTime(double seconds) const override;
    int64_t GetTimeScale() const override;
    std::string GetCodecName() const override;
    bool HasAlpha() const override { return m_hasAlpha; }
    bool DecodeFrame(int32_t frame, uint8_t* destination, int64_t pitch, PixelOrder order) override;

private:
    struct State;

    bool ReadIndex();
    bool SeekTo(int32_t frame);
    // Decodes forward until the frame; false when the stream ends first.
    bool DecodeUntil(int32_t frame);

    std::unique_ptr<State> m_state;
    int32_t m_width = 0;
    int32_t m_height = 0;
    double m_frameRate = 0.0;
    bool m_hasAlpha = false;
    std::vector<int64_t> m_frameTimes; // presentation times, stream time base, sorted
    int32_t m_decodedFrame = -1;        // the frame held in the decoded picture
    int32_t m_nextFrame = -1;           // what the decoder gives next without seeking
};

// Owns everything libav needs for one open movie. Open fills it as a local object, so an early
// return frees whatever had been made by then.
struct LibavMovieDecoder::State {
    std::unique_ptr<Core::Stream> stream;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    bool flushed = false; // the decoder was told the stream ended

    // The format context reads through the I/O context and so is closed first. With custom I/O,
    // closing it does not free the I/O context. The buffer is freed through the context because
    // libavformat may have replaced the one it was given. The stream is a member and is destroyed
    // after this body, so it outlives its users.
    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

void LibavMovieDecoder::Close()
{
    m_state.reset();
    m_width = m_height = 0;
    m_frameRate = 0.0;
    m_hasAlpha = false;
    m_frameTimes.clear();
    m_decodedFrame = m_nextFrame = -1;
}

// Replaces any open movie, even when the new one turns out to be unusable. Until the state is
// moved into the member, a failure needs only a return; after that it must go through Close.
LibavMovieDecoder::OpenResult LibavMovieDecoder::Open(std::unique_ptr<Core::Stream> stream)
{
    Close();
    if (!stream) return OpenResult::NotAMovie;
    // This level applies to libav logging in the whole process, not just to this decoder.
    av_log_set_level(AV_LOG_QUIET);
    auto state = std::make_unique<State>();
    state->stream = std::move(stream);
    state->stream->Seek(0, 0);

    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(IoBufferSize));
    if (!ioBuffer) return OpenResult::NotAMovie;
    // The zero and the null callback make the context read-only. Once it exists the buffer belongs
    // to it; until then the buffer has to be freed by hand.
    state->io = avio_alloc_context(ioBuffer, IoBufferSize, 0, state->stream.get(), ReadStream, nullptr, SeekStream);
    if (!state->io) {
        av_free(ioBuffer);
        return OpenResult::NotAMovie;
    }
    state->format = avformat_alloc_context();
    if (!state->format) return OpenResult::NotAMovie;
    state->format->pb = state->io;
    state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the context is freed and the pointer cleared.
    if (avformat_open_input(&state->format, nullptr, nullptr, nullptr) < 0) return OpenResult::NotAMovie;
    if (avformat_find_stream_info(state->format, nullptr) < 0) return OpenResult::NotAMovie;

    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
        const AVStream* candidate = state->format->streams[i];
        // Cover art is also listed as a video stream but holds just a still picture, so the first
        // stream that is not an attached picture is taken.
        if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            state->streamIndex = int(i);
            break;
        }
    }
    if (state->streamIndex < 0) return OpenResult::NotAMovie;
    AVStream* video = state->format->streams[state->streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(video->codecpar->codec_id);
    if (!decoder) return OpenResult::NotAMovie;
    state->codec = avcodec_alloc_context3(decoder);
    if (!state->codec || avcodec_parameters_to_context(state->codec, video->codecpar) < 0) return OpenResult::NotAMovie;
    // A single thread avoids frame threading, which would hold back extra pictures before giving
    // the first one.
    state->codec->thread_count = 1;
    if (avcodec_open2(state->codec, decoder, nullptr) < 0) return OpenResult::NotAMovie;
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame) return OpenResult::NotAMovie;

    const int width = video->codecpar->width, height = video->codecpar->height;
    if (width <= 0 || height <= 0 || uint32_t(width) > MovieMaxDimension || uint32_t(height) > MovieMaxDimension)
        return OpenResult::NotAMovie;
    // ReadIndex and SeekTo work on the member, so the state has to be in place before they are
    // called.
    m_state = std::move(state);
    m_width = width;
    m_height = height;
    if (const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(AVPixelFormat(video->codecpar->format)))
        m_hasAlpha = (pixels->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;

    if (!ReadIndex()) {
        Close();
        return OpenResult::NotAMovie;
    }
    if (m_frameTimes.empty()) {
        Close();
        return OpenResult::NoFrames;
    }
    return OpenResult::Opened;
}

// Reads the packets of the whole stream without decoding them, collects their times and derives
// the frame rate. Packets arrive in decoding order, for example with times 0, 3, 1, 2, and sorting
// gives the presentation order. False means the index grew too large or the rewind failed.
bool LibavMovieDecoder::ReadIndex()
{
    State& s = *m_state;
    const AVStream* video = s.format->streams[s.streamIndex];
    int64_t lastDuration = 0;
    int64_t previous = AV_NOPTS_VALUE;
    while (av_read_frame(s.format, s.packet) >= 0) {
        if (s.packet->stream_index == s.streamIndex) {
            int64_t time = s.packet->pts != AV_NOPTS_VALUE ? s.packet->pts : s.packet->dts;
            // A packet without any time follows the previous one by that one's duration. The
            // minimum of 1 keeps it from sharing the previous time.
            if (time == AV_NOPTS_VALUE) time = previous == AV_NOPTS_VALUE ? 0 : previous + std::max<int64_t>(lastDuration, 1);
            previous = time;
            lastDuration = s.packet->duration;
            m_frameTimes.push_back(time);
        }
        av_packet_unref(s.packet);
        if (m_frameTimes.size() > MaxFrames) return false;
    }
    // An empty index is not a failure here: Open reports it as NoFrames.
    if (m_frameTimes.empty()) return true;
    std::sort(m_frameTimes.begin(), m_frameTimes.end());

    // The samples' total duration: the last one lasts as long as it says, or
    // as long as the ones before it on average.
    const int64_t first = m_frameTimes.front(), last = m_frameTimes.back();
    const size_t count = m_frameTimes.size();
    // Thirty frames at 0, 100, up to 2900 without a duration give 2900 / 29 = 100. The total is
    // then 3000 ticks, or 3 seconds at a time base of 1/1000, which makes 10 frames per second.
    if (lastDuration <= 0 && count > 1) lastDuration = (last - first) / int64_t(count - 1);
    const double seconds = double(last - first + lastDuration) * av_q2d(video->time_base);
    // A single frame without a duration gives 0 seconds, so the rates the container states are
    // tried instead. If neither is usable the rate stays 0.
    if (seconds > 0.0 && std::isfinite(seconds)) {
        m_frameRate = double(count) / seconds;
    } else if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0) {
        m_frameRate = av_q2d(video->avg_frame_rate);
    } else if (video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0) {
        m_frameRate = av_q2d(video->r_frame_rate);
    }
    // Building the index read the stream to its end, so it must be rewound before decoding.
    return SeekTo(0);
}

// Times count from the first frame, so frame 0 is at 0.0 even when the stream's own times start
// later. Invalid frame numbers also give 0.0.
double LibavMovieDecoder::GetFrameTime(int32_t frame) const
{
    if (!m_state || frame < 0 || frame >= GetFrameCount()) return 0.0;
    const AVStream* video = m_state->format->streams[m_state->streamIndex];
    return double(m_frameTimes[size_t(frame)] - m_frameTimes.front()) * av_q2d(video->time_base);
}

// Finds the last frame that starts at or before the given time. With frames at 0, 100 and 200
// ticks of 1/1000 second, 0.15 seconds is tick 150; the first later entry is index 2, so the
// answer is 1. Times before the first frame give 0 and times past the end give the last frame.
int32_t LibavMovieDecoder::GetFrameAtTime(double seconds) const
{
    if (!m_state || m_frameTimes.empty()) return -1;
    const AVStream* video = m_state->format->streams[m_state->streamIndex];
    const double ticks = seconds / av_q2d(video->time_base);
    // A hair of slack: times computed from frame numbers land on the frame.
    const double target = double(m_frameTimes.front()) + ticks + 1e-6 * std::max(1.0, std::fabs(ticks));
    const auto after = std::upper_bound(m_frameTimes.begin(), m_frameTimes.end(), target,
                                        [](double t, int64_t frameTime) { return t < double(frameTime); });
    if (after == m_frameTimes.begin()) return 0;
    return int32_t(after - m_frameTimes.begin()) - 1;
}

int64_t LibavMovieDecoder::GetTimeScale() const
{
    if (!m_state) return 1;
    const AVRational base = m_state->format->streams[m_state->streamIndex]->time_base;
    if (base.num <= 0 || base.den <= 0) return 1;
    // A time base of 1/600 gives 600, while 1001/30000 gives 29.97, rounded to 30. The result is
    // at least 1, so callers can divide by it.
    return std::max<int64_t>(1, std::llround(double(base.den) / double(base.num)));
}

std::string LibavMovieDecoder::GetCodecName() const
{
    return m_state && m_state->codec->codec ? m_state->codec->codec->name : "";
}

// Moves to a key frame at or before the frame, from where DecodeUntil has to decode forward. If
// that fails, any packet near the start of the stream will do. The frame number must be valid.
bool LibavMovieDecoder::SeekTo(int32_t frame)
{
    State& s = *m_state;
    if (av_seek_frame(s.format, s.streamIndex, m_frameTimes[size_t(frame)], AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(s.format, s.streamIndex, m_frameTimes.front(), AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // The decoder still holds pictures from the old position. The flush drops them and also lets a
    // decoder that was told of the stream's end accept packets again.
    avcodec_flush_buffers(s.codec);
    s.flushed = false;
    m_decodedFrame = -1;
    m_nextFrame = 0; // unknown until a frame comes out; at most the target
    return true;
}

bool LibavMovieDecoder::DecodeUntil(int32_t frame)
{
    State& s = *m_state;
    const int64_t target = m_frameTimes[size_t(frame)];
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            int64_t time = s.frame->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE) time = s.frame->pts;
            // The picture's time is looked up in the index. Without a time, the picture is taken
            // to be the one after the last.
            const int32_t index = time == AV_NOPTS_VALUE
                                      ? m_nextFrame
                                      : int32_t(std::lower_bound(m_frameTimes.begin(), m_frameTimes.end(), time) -
                                                m_frameTimes.begin());
            m_decodedFrame = std::min(index, GetFrameCount() - 1);
            m_nextFrame = m_decodedFrame + 1;
            // Times are compared rather than indices because equal times share the lowest index.
            // With 0, 100, 100 the lookup never yields 2, but a picture at time 100 still
            // satisfies a request for frame 2.
            if (time == AV_NOPTS_VALUE ? m_decodedFrame >= frame : time >= target) return true;
            continue;
        }
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) return false;
        // The end of the stream is announced once; a decoder that still asks for more after that
        // has nothing left to give.
        if (s.flushed) return false;
        // The decoder wants more: the next packet of the video stream, or
        // the end of the stream.
        int read;
        while ((read = av_read_frame(s.format, s.packet)) >= 0 && s.packet->stream_index != s.streamIndex)
            av_packet_unref(s.packet);
        if (read < 0) {
            s.flushed = true;
            // A null packet starts draining, so the pictures held back for reordering still come
            // out before the end is reported.
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        const int sent = avcodec_send_packet(s.codec, s.packet);
        // The decoder keeps its own reference to the data it needs, so the packet is released
        // whether or not it was accepted.
        av_packet_unref(s.packet);
        // A packet the decoder refuses is passed over; the next one may do.
        (void)sent;
    }
}

bool LibavMovieDecoder::DecodeFrame(int32_t frame, uint8_t* destination, int64_t pitch, PixelOrder order)
{
    if (!m_state || !destination || frame < 0 || frame >= GetFrameCount()) return false;
    // A negative pitch writes the picture bottom-up, so only its magnitude is checked. It must
    // hold a full row of 4-byte pixels and fit the int strides used below.
    if (std::llabs(pitch) < int64_t(m_width) * 4 || std::llabs(pitch) > INT32_MAX) return false;
    State& s = *m_state;

    // Asking for the held frame again skips decoding and only converts it, for instance into the
    // other pixel order.
    if (frame != m_decodedFrame) {
        // From frame 10, frame 26 is reached by decoding on; frame 27 or frame 9 needs a seek.
        const bool ahead = m_decodedFrame >= 0 && frame > m_decodedFrame && frame - m_decodedFrame <= DecodeAheadLimit;
        if (!ahead && !SeekTo(frame)) return false;
        if (!DecodeUntil(frame)) {
            // The decoder's position is unknown now: seek before the next use.
            m_decodedFrame = -1;
            return false;
        }
    }
    const AVFrame* picture = s.frame;
    if (picture->width <= 0 || picture->height <= 0 || !picture->data[0]) return false;
    const AVPixelFormat target = order == PixelOrder::Bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    // The picture's size or format can change within a stream, so they are taken from each picture
    // and scaled to the size reported at open. The call reuses the old context or frees it and
    // returns a new one, so its result must replace the member.
    s.scaler = sws_getCachedContext(s.scaler, picture->width, picture->height, AVPixelFormat(picture->format),
                                    m_width, m_height, target, SWS_BICUBIC,
                                    nullptr, nullptr, nullptr);
    if (!s.scaler) return false;
    uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int strides[4] = {int(pitch), 0, 0, 0};
    // Both target formats are packed and use just the first plane. Success means that all rows of
    // the output were written.
    return sws_scale(s.scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) == m_height;
}

} // namespace Tessarine::TessarineVideo

// The C linkage gives the factory an unmangled name to look up. A caller built for a different
// interface version gets null rather than an object with a mismatched layout; otherwise the caller
// owns the new decoder.
extern "C" __attribute__((visibility("default"))) Tessarine::TessarineVideo::AvMovieBackend*
TessarineCreateAvMovieBackend(uint32_t version)
{
    using namespace Tessarine::TessarineVideo;
    if (version != AvMovieBackendVersion) return nullptr;
    return new LibavMovieDecoder;
}
