#pragma once
// The editor's thumbnail bitmaps (a bottom-up 32-bit device-independent
// bitmap on a memory device context). The player never draws thumbnails;
// the default, headless form keeps the bitmap's pixels in memory.

#include <cstdint>

namespace Tessarine::FXBase {

class ThumbnailBitmap {
public:
    virtual ~ThumbnailBitmap() = default;

    // A width x height bitmap: its handle, its device context and its
    // pixel memory (rows bottom-up). False when it cannot be made.
    virtual bool Create(int32_t width, int32_t height, void** bitmap, void** deviceContext, uint32_t** bits) = 0;
    virtual void Free(void* bitmap, void* deviceContext) = 0;
    // Finishes pending drawing into the pixel memory.
    virtual void Flush() {}

    // The bitmaps in use; never null.
    static ThumbnailBitmap& Get();
    // Null puts the headless bitmaps back. The caller keeps ownership.
    static void Set(ThumbnailBitmap* bitmaps);
};

} // namespace Tessarine::FXBase
