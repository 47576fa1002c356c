#pragma once
// The small picture of an image resource: width x height 32-bit pixels (B,
// G, R, A bytes as a texture read-back gives them), top row first, and the
// bitmap the editor draws from them.

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class ThumbnailBitmap;

class ImageThumbnail {
public:
    ImageThumbnail() = default;
    ~ImageThumbnail();

    ImageThumbnail(const ImageThumbnail&) = delete;
    ImageThumbnail& operator=(const ImageThumbnail&) = delete;

    // width x height pixels set to 0; false (and no pixels, an "out of
    // memory" record) for a side over 16384 or a size that cannot be
    // allocated.
    bool Resize(int32_t width, int32_t height);
    // The bottom-up bitmap of the pixels, the picture upright; nothing
    // without pixels. A bitmap made before is freed first.
    void CreateBitmap();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t* GetPixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void* GetBitmap() const { return m_bitmap; }
    void* GetDeviceContext() const { return m_deviceContext; }
    const uint32_t* GetBitmapBits() const { return m_bits; }

private:
    void FreeBitmap();

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
    void* m_bitmap = nullptr;
    void* m_deviceContext = nullptr;
    uint32_t* m_bits = nullptr;
    ThumbnailBitmap* m_maker = nullptr;
};

} // namespace Tessarine::FXBase
