#include "fxbase/application/ImageThumbnail.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/ThumbnailBitmap.h"

#include <cstring>
#include <new>

namespace Tessarine::FXBase {

namespace {

// The largest texture side the renderer makes.
constexpr int32_t MaxSide = 16384;

} // namespace

ImageThumbnail::~ImageThumbnail()
{
    FreeBitmap();
}

bool ImageThumbnail::Resize(int32_t width, int32_t height)
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = 0;
    m_height = 0;
    if (width <= 0 || height <= 0) return width == 0 || height == 0;
    // A thumbnail is a small picture: a side beyond the largest texture side
    // is refused before asking the allocator, which may abort rather than
    // throw on an absurd request.
    bool allocated = width <= MaxSide && height <= MaxSide;
    if (allocated) {
        try {
            m_pixels.assign(size_t(width) * size_t(height), 0u);
        } catch (...) {
            allocated = false;
        }
    }
    if (!allocated) {
        TESS_LOG(2, "Resource\\LoadImage", "m_pixels != 0") << "out of memory";
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void ImageThumbnail::FreeBitmap()
{
    if (m_maker && (m_bitmap || m_deviceContext)) m_maker->Free(m_bitmap, m_deviceContext);
    m_bitmap = nullptr;
    m_deviceContext = nullptr;
    m_bits = nullptr;
    m_maker = nullptr;
}

void ImageThumbnail::CreateBitmap()
{
    if (m_pixels.empty()) return;
    FreeBitmap();
    ThumbnailBitmap& maker = ThumbnailBitmap::Get();
    if (!maker.Create(m_width, m_height, &m_bitmap, &m_deviceContext, &m_bits)) {
        m_bitmap = m_deviceContext = nullptr;
        m_bits = nullptr;
        return;
    }
    m_maker = &maker;
    if (m_bits) {
        for (int32_t i = 0; i < m_height; ++i)
            std::memcpy(m_bits + size_t(i) * size_t(m_width), &m_pixels[size_t(m_height - 1 - i) * size_t(m_width)],
                        size_t(m_width) * sizeof(uint32_t));
    }
    maker.Flush();
}

} // namespace Tessarine::FXBase
