#pragma once

// Savers turn bitmap pixels into encoded image files.
#include <cstdint>

namespace Tessarine::c4dfile {

class BaseBitmap;
class GeContainer;
class GeFilename;

class BitmapSaverData {
public:
    virtual ~BitmapSaverData() = default;
    // Saves source into the named file (disk file or memory block); an image
    // result code. settings may be null.
    virtual int32_t Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t flags) = 0;
};

// Settings ids read by the savers and the save flag for grey JPEG files.
namespace SaverSettings {
constexpr int32_t JpegQuality = 10021;
constexpr int32_t BmpDotsPerInch = 10022;
constexpr int32_t GreyFlag = 16;
} // namespace SaverSettings

} // namespace Tessarine::c4dfile
