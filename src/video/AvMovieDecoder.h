#pragma once
// Movies in the codecs the engine does not decode itself (AVI files, and MOV
// or MP4 files in other codecs), decoded through libavformat and libavcodec
// into 32-bit frames. The file is read through an engine stream: a file on
// the disk, or a whole file held in memory (for files inside a project
// archive, which cannot be read at random positions).
//
// Opening lists every sample of the first video stream in presentation
// order; the frame count is the number of samples and the frame rate the
// count divided by the samples' total duration. Frames are found by index
// or by time and decoded from the nearest earlier key frame when they are
// not the next one in the stream.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

class AvMovieDecoder {
public:
    enum class PixelOrder {
        Bgra, // bytes blue, green, red, alpha
        Argb, // bytes alpha, red, green, blue
    };

    AvMovieDecoder();
    ~AvMovieDecoder();
    AvMovieDecoder(const AvMovieDecoder&) = delete;
    AvMovieDecoder& operator=(const AvMovieDecoder&) = delete;

    enum class OpenResult {
        Opened,
        NotAMovie, // no readable container, no video stream or no decoder for it
        NoFrames,  // a video stream without samples
    };

    // Takes the stream (positioned anywhere) as the movie file. Writes no
    // log record: the caller reports the result in its own words.
    OpenResult Open(std::unique_ptr<Core::Stream> stream);
    void Close();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetFrameCount() const { return int32_t(m_frameTimes.size()); }
    double GetFrameRate() const { return m_frameRate; }
    // Seconds from the movie's start to the frame; 0 outside the movie.
    double GetFrameTime(int32_t frame) const;
    // The frame shown at the time: the last one starting at or before it
    // (frame 0 before the first); -1 without frames.
    int32_t GetFrameAtTime(double seconds) const;
    // Ticks per second of the stream's clock (its time base's reciprocal,
    // rounded; at least 1).
    int64_t GetTimeScale() const;
    // The codec's name as libavcodec calls it ("mjpeg", "png", "qtrle"...).
    std::string GetCodecName() const;
    bool HasAlpha() const { return m_hasAlpha; }

    // Decodes the frame into height rows of width pixels in the order; rows
    // begin every pitch bytes (a negative pitch writes bottom-up from the
    // given row). False when the frame cannot be read or decoded; the
    // destination is then left as it was.
    bool DecodeFrame(int32_t frame, uint8_t* destination, int64_t pitch, PixelOrder order);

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

} // namespace Tessarine::TessarineVideo
