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
//
// The decoding itself lives in the libav movie module (see AvMovieBackend.h),
// loaded with the first movie opened: a program that never opens one never
// loads libav. Without the module every Open fails as not a movie, after a
// log record that names the module and why it could not be loaded.

#include "video/AvMovieBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

class AvMovieDecoder {
public:
    using PixelOrder = AvMoviePixelOrder;
    using OpenResult = AvMovieOpenResult;

    AvMovieDecoder();
    ~AvMovieDecoder();
    AvMovieDecoder(const AvMovieDecoder&) = delete;
    AvMovieDecoder& operator=(const AvMovieDecoder&) = delete;

    // Takes the stream (positioned anywhere) as the movie file. Writes no
    // log record (but the one when the module cannot be loaded): the caller
    // reports the result in its own words.
    OpenResult Open(std::unique_ptr<Core::Stream> stream);
    void Close();

    int32_t GetWidth() const { return m_backend ? m_backend->GetWidth() : 0; }
    int32_t GetHeight() const { return m_backend ? m_backend->GetHeight() : 0; }
    int32_t GetFrameCount() const { return m_backend ? m_backend->GetFrameCount() : 0; }
    double GetFrameRate() const { return m_backend ? m_backend->GetFrameRate() : 0.0; }
    // Seconds from the movie's start to the frame; 0 outside the movie.
    double GetFrameTime(int32_t frame) const { return m_backend ? m_backend->GetFrameTime(frame) : 0.0; }
    // The frame shown at the time: the last one starting at or before it
    // (frame 0 before the first); -1 without frames.
    int32_t GetFrameAtTime(double seconds) const { return m_backend ? m_backend->GetFrameAtTime(seconds) : -1; }
    // Ticks per second of the stream's clock (its time base's reciprocal,
    // rounded; at least 1).
    int64_t GetTimeScale() const { return m_backend ? m_backend->GetTimeScale() : 1; }
    // The codec's name as libavcodec calls it ("mjpeg", "png", "qtrle"...).
    std::string GetCodecName() const { return m_backend ? m_backend->GetCodecName() : std::string(); }
    bool HasAlpha() const { return m_backend && m_backend->HasAlpha(); }

    // Decodes the frame into height rows of width pixels in the order; rows
    // begin every pitch bytes (a negative pitch writes bottom-up from the
    // given row). False when the frame cannot be read or decoded; the
    // destination is then left as it was.
    bool DecodeFrame(int32_t frame, uint8_t* destination, int64_t pitch, PixelOrder order)
    {
        return m_backend && m_backend->DecodeFrame(frame, destination, pitch, order);
    }

private:
    // A decoder of the module, made with the first Open.
    std::unique_ptr<AvMovieBackend> m_backend;
};

} // namespace Tessarine::TessarineVideo
