/*
 * Supplies the bitmap maker in use, either the one passed to Set or a built-in one that keeps each
 * bitmap in a heap vector. Bitmap and device context are the same pointer there, so Free deletes
 * only the first.
 */
#include "fxbase/application/ThumbnailBitmap.h"

#include <cstddef>
#include <new>
#include <vector>

namespace Tessarine::FXBase {

namespace {

// The bitmap is its pixel memory; the device context is the same block.
class HeadlessThumbnailBitmap : public ThumbnailBitmap {
public:
    bool Create(int32_t width, int32_t height, void** bitmap, void** deviceContext, uint32_t** bits) override
    {
        // Negative sizes must be stopped before the conversion to size_t makes them huge.
        if (width <= 0 || height <= 0) return false;
        auto* pixels = new (std::nothrow) std::vector<uint32_t>();
        if (!pixels) return false;
        // New pixels start as zero.
        pixels->resize(size_t(width) * size_t(height));
        *bitmap = pixels;
        *deviceContext = pixels;
        *bits = pixels->data();
        return true;
    }
    void Free(void* bitmap, void* /*deviceContext*/) override { delete static_cast<std::vector<uint32_t>*>(bitmap); }
};

HeadlessThumbnailBitmap g_headless;
ThumbnailBitmap* g_current = nullptr;

} // namespace

ThumbnailBitmap& ThumbnailBitmap::Get()
{
    return g_current ? *g_current : g_headless;
}

void ThumbnailBitmap::Set(ThumbnailBitmap* bitmaps)
{
    g_current = bitmaps;
}

} // namespace Tessarine::FXBase
