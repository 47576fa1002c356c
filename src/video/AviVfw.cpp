/*
 * Opens a movie stream through AvMovieDecoder and hands out its frames in one reused 32-bit
 * bitmap. OpenFile sizes the bitmap once the decoder knows the dimensions, and GetFramePixels
 * decodes into it. A non-empty bitmap also marks the movie as open, which GetFramePixels tests
 * first.
 */
#include "video/AviVfw.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "video/AvMovieDecoder.h"
#include "video/MovieStream.h"

#include <new>

namespace Tessarine::TessarineVideo {

namespace {
const char* const LogSource = "Avi";
}

AviVfw::AviVfw() : m_decoder(std::make_unique<AvMovieDecoder>()) {}

AviVfw::~AviVfw() = default;

bool AviVfw::OpenFile(const std::string& path, bool keepAlpha, bool inMemory, bool diskOnly)
{
    // Emptied first, so that a return before the assign below leaves the movie not open.
    m_bitmap.clear();
    m_keepAlpha = keepAlpha;
    std::unique_ptr<Core::Stream> stream = OpenMovieStream(path, inMemory, diskOnly);
    if (!stream) {
        TESS_LOG(2, LogSource, "false") << "unable to open avi file";
        return false;
    }
    switch (m_decoder->Open(std::move(stream))) {
    case AvMovieDecoder::OpenResult::Opened: break;
    case AvMovieDecoder::OpenResult::NotAMovie:
        TESS_LOG(2, LogSource, "false") << "unable to load movie";
        return false;
    case AvMovieDecoder::OpenResult::NoFrames:
        TESS_LOG(2, LogSource, "false") << "empty movie clip";
        return false;
    }
    const size_t bitmapSize = size_t(m_decoder->GetWidth()) * size_t(m_decoder->GetHeight()) * 4;
    try {
        m_bitmap.assign(bitmapSize, 0);
    } catch (const std::bad_alloc&) {
        m_decoder->Close();
        TESS_LOG(2, LogSource, "false") << "unable to resize movie";
        return false;
    }
    m_width = m_decoder->GetWidth();
    m_height = m_decoder->GetHeight();
    m_frameCount = m_decoder->GetFrameCount();
    m_frameRate = float(m_decoder->GetFrameRate());
    return CreateTextures();
}

uint8_t* AviVfw::GetFramePixels(int32_t frame)
{
    if (m_bitmap.empty()) return nullptr;
    // With width 2 and height 3 the pitch is 8 and topRow starts at byte 16; the negative pitch
    // then puts the next rows at bytes 8 and 0.
    const int64_t pitch = int64_t(m_width) * 4;
    // Bottom-up rows: the picture's top row is the bitmap's last.
    uint8_t* topRow = m_bitmap.data() + size_t(m_height - 1) * size_t(pitch);
    if (!m_decoder->DecodeFrame(frame, topRow, -pitch, AvMovieDecoder::PixelOrder::Bgra)) return nullptr;
    if (!m_keepAlpha)
        for (size_t i = 3; i < m_bitmap.size(); i += 4) m_bitmap[i] = 0xFF;
    // Points into m_bitmap: the next decoded frame overwrites these pixels, and another OpenFile
    // can invalidate the pointer.
    return m_bitmap.data();
}

} // namespace Tessarine::TessarineVideo
