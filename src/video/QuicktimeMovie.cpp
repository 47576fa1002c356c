/*
 * Turns a frame number into ticks of the movie's clock, asks the decoder which picture is shown at
 * that tick and has it decoded into one 32-bit buffer. Open must succeed first: it sizes the
 * buffer and reads the rate and time scale SeekToFrame computes with. The first draw and later
 * seeks share DrawFrame, which skips a picture already in the buffer and raises the new-image flag
 * only for a fresh one.
 */
#include "video/QuicktimeMovie.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "video/AvMovieDecoder.h"
#include "video/MovieStream.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Tessarine::TessarineVideo {

namespace {
const char* const QuicktimeMovieLogSource = "Quicktime";
}

QuicktimeMovie::QuicktimeMovie() : m_decoder(std::make_unique<AvMovieDecoder>()) {}

QuicktimeMovie::~QuicktimeMovie() = default;

bool QuicktimeMovie::Open(const std::string& path, bool inMemory, bool diskOnly)
{
    // Emptied before anything can fail: after a failed open GetImageData gives null and
    // SeekToFrame does nothing, so the previous movie's picture cannot reappear.
    m_imageData.clear();
    // No frame has index -1, so DrawFrame(0) below really decodes instead of taking an earlier
    // movie's frame 0 as already drawn.
    m_drawnFrame = -1;
    std::unique_ptr<Core::Stream> stream = OpenMovieStream(path, inMemory, diskOnly);
    if (!stream) {
        TESS_LOG(1, QuicktimeMovieLogSource, "") << "OpenMovieFile failed";
        return false;
    }
    if (m_decoder->Open(std::move(stream)) != AvMovieDecoder::OpenResult::Opened) {
        TESS_LOG(2, QuicktimeMovieLogSource, "false") << "NewMovieFromFile failed";
        return false;
    }
    m_width = m_decoder->GetWidth();
    m_height = m_decoder->GetHeight();
    try {
        m_imageData.assign(size_t(m_width) * size_t(m_height) * 4, 0);
    } catch (const std::bad_alloc&) {
        m_decoder->Close();
        TESS_LOG(1, QuicktimeMovieLogSource, "") << "Unable to Create GWorld";
        return false;
    }
    m_frameCount = m_decoder->GetFrameCount();
    m_movieTime = 0;
    // The first picture is drawn at once and counts as new (unless it cannot
    // be decoded: an empty buffer is never handed out as a picture).
    m_newImage = false;
    DrawFrame(0);
    m_staticFrameRate = MediaGetStaticFrameRate();
    m_timeScale = m_decoder->GetTimeScale();
    return true;
}

double QuicktimeMovie::MediaGetStaticFrameRate()
{
    const double rate = m_decoder->GetFrameRate();
    // The negated test catches NaN along with zero and negative rates; isfinite then stops
    // infinity.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        TESS_LOG(1, QuicktimeMovieLogSource, "") << "error in MediaGetStaticFrameRate";
        return 0.0;
    }
    return rate;
}

void QuicktimeMovie::SetPlayRate(float rate)
{
    m_playRate = rate;
}

void QuicktimeMovie::Pause(bool paused)
{
    m_paused = paused;
}

bool QuicktimeMovie::SeekToFrame(int64_t frame)
{
    if (!(m_staticFrameRate > 0.0) || m_imageData.empty()) return true;
    // A hair of slack: frame n's time is not truncated to a tick before it.
    const double ticks = std::trunc(1.0 / m_staticFrameRate * double(frame) * double(m_timeScale) + 1e-6);
    // The movie's clock stays within the movie.
    const double end = m_decoder->GetFrameTime(m_frameCount - 1) * double(m_timeScale);
    // At 25 frames per second and a time scale of 600, frame 10 lands on tick 240, or 0.4 seconds.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    m_movieTime = int64_t(std::clamp(ticks, 0.0, std::max(0.0, end)));
    return DrawFrame(m_decoder->GetFrameAtTime(double(m_movieTime) / double(m_timeScale)));
}

bool QuicktimeMovie::DrawFrame(int32_t frame)
{
    if (frame < 0) return false;
    if (frame == m_drawnFrame) return true;
    // A failed decode leaves m_drawnFrame and the flag unchanged, so asking for the same frame
    // again retries it.
    if (!m_decoder->DecodeFrame(frame, m_imageData.data(), int64_t(m_width) * 4, AvMovieDecoder::PixelOrder::Argb))
        return false;
    m_drawnFrame = frame;
    m_newImage = true;
    return true;
}

uint8_t* QuicktimeMovie::GetImageData()
{
    if (m_imageData.empty()) {
        TESS_LOG(2, QuicktimeMovieLogSource, "m_imageData") << "Error: image data buffer uninitialised";
        return nullptr;
    }
    return m_imageData.data();
}

} // namespace Tessarine::TessarineVideo
