#pragma once
// Where an image-sequence export writes its frames: the chosen path split
// into folder, file name and extension, each frame written to
// folder + file name + a four-digit number + extension, in the image format
// the extension names (".png" PNG, ".jpg" JPEG, ".bmp" BMP, ".tga" TGA,
// ".tif" TIFF, anything else DDS; case is ignored). The path is normalised
// ('\' and '/' alike, repeated separators folded, "." parts dropped); a path
// with a ".." part, or without a file name, is refused.

#include "platform/gpu/image/ImageTypes.h"

#include <cstdint>
#include <string>

namespace Tessarine::FwdFX {

class ImageSequenceTarget {
public:
    // False, with a log record, for a path that is refused.
    bool SetPath(const std::string& path);

    // The file of frame number (from 0).
    std::string GetFramePath(int32_t number) const;
    // The chosen file, normalised.
    std::string GetPath() const { return m_stem + m_extension; }
    const std::string& GetExtension() const { return m_extension; }
    // Folder and file name, the number in that many digits, then the
    // extension given.
    std::string GetNumberedPath(int32_t number, int32_t digits, const std::string& extension) const;
    Platform::Gpu::ImageFileFormat GetFormat() const { return m_format; }

    static Platform::Gpu::ImageFileFormat FormatOfExtension(const std::string& extension);

private:
    std::string m_stem; // folder and file name, '/' separators
    std::string m_extension;
    Platform::Gpu::ImageFileFormat m_format = Platform::Gpu::IFF_DDS;
};

} // namespace Tessarine::FwdFX
