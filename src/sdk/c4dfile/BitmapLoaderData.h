#pragma once

// Loaders turn encoded image files into bitmap pixels.
#include <cstdint>

namespace Tessarine::c4dfile {

class BaseBitmap;
class GeFilename;

class BitmapLoaderData {
public:
    virtual ~BitmapLoaderData() = default;
    // Whether the first size bytes of a file look like this loader's format.
    virtual bool Identify(const GeFilename* name, const uint8_t* header, int32_t size) = 0;
    // Loads the named file into target; an image result code.
    virtual int32_t Load(GeFilename* name, BaseBitmap* target, int32_t frame) = 0;
    virtual int32_t GetFormatId() = 0;
};

} // namespace Tessarine::c4dfile
