#pragma once

// Loads JPEG files (grey or RGB, 8 bits per component) into bitmaps.
#include "sdk/c4dfile/BitmapLoaderData.h"

namespace Tessarine::c4dfile {

class ImageReader;

class JpgLoader : public BitmapLoaderData {
public:
    bool Identify(const GeFilename* name, const uint8_t* header, int32_t size) override;
    int32_t Load(GeFilename* name, BaseBitmap* target, int32_t frame) override;
    int32_t GetFormatId() override;

    // Decodes the bytes of input into target: 1; -2 for anything but one or
    // three components (target untouched); -3 on a coding or memory failure
    // (rows already delivered stay).
    int32_t LoadFrom(ImageReader& input, BaseBitmap* target);
};

} // namespace Tessarine::c4dfile
