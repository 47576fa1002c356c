#pragma once

// Saves bitmaps as uncompressed 24-bit BMP files.
#include "sdk/c4dfile/BitmapSaverData.h"

namespace Tessarine::c4dfile {

class ImageWriter;

class BmpSaver : public BitmapSaverData {
public:
    static constexpr int32_t DefaultDotsPerInch = 72;

    int32_t Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t flags) override;
    virtual int32_t GetSizeLimit(int32_t reserved);

    // Writes source into output with a resolution in dots per inch. An image
    // result code.
    int32_t SaveTo(ImageWriter& output, BaseBitmap* source, int32_t dotsPerInch);
};

} // namespace Tessarine::c4dfile
