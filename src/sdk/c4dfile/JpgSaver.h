#pragma once

// Saves bitmaps as baseline JPEG files, RGB or grey.
#include "sdk/c4dfile/BitmapSaverData.h"

namespace Tessarine::c4dfile {

class ImageWriter;

class JpgSaver : public BitmapSaverData {
public:
    static constexpr int32_t DefaultQuality = 95;

    int32_t Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t flags) override;
    virtual int32_t GetSizeLimit(int32_t reserved);

    // Encodes source into output at a quality (0..100); flags bit 4 writes
    // grey. An image result code.
    int32_t SaveTo(ImageWriter& output, BaseBitmap* source, int32_t quality, int32_t flags);
};

} // namespace Tessarine::c4dfile
