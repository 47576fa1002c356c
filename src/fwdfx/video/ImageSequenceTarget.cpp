/*
 * Turns a chosen path into a stem, an extension and an image format, from which the numbered frame
 * paths are then built. SetPath must succeed before the path getters give anything useful. It
 * assigns the members only after its last check, so a refused path leaves the previous target in
 * place.
 */
#include "fwdfx/video/ImageSequenceTarget.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "FwdFX\\ImageSequenceTarget";

} // namespace

Platform::Gpu::ImageFileFormat ImageSequenceTarget::FormatOfExtension(const std::string& extension)
{
    using namespace Platform::Gpu;
    struct Entry {
        const char* extension;
        ImageFileFormat format;
    };
    static const Entry kFormats[] = {
        {".png", IFF_PNG}, {".jpg", IFF_JPG}, {".bmp", IFF_BMP}, {".tga", IFF_TGA}, {".tif", IFF_TIFF},
    };
    for (const Entry& entry : kFormats)
        if (strcasecmp(entry.extension, extension.c_str()) == 0) return entry.format;
    return IFF_DDS;
}

bool ImageSequenceTarget::SetPath(const std::string& path)
{
    // Split into components on either separator; keep a leading one (an
    // absolute path) and a drive.
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the end, where a made-up '/' closes the last part; without it the file
    // name would never reach the list.
    for (size_t i = 0; i <= path.size(); ++i) {
        const char c = i < path.size() ? path[i] : '/';
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..") {
            TESS_LOG(2, kSource, "no .. part") << "image sequence path refused: " << path;
            return false;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    // Tested on the raw path because the split drops the trailing separator: "shots/" would
    // otherwise pass with "shots" as its file name.
    const bool endsInSeparator = !path.empty() && (path.back() == '/' || path.back() == '\\');
    if (parts.empty() || endsInSeparator) {
        TESS_LOG(2, kSource, "file name") << "image sequence path has no file name: " << path;
        return false;
    }
    // Example: "\shots//./a.png" splits into "shots" and "a.png" and is joined again as
    // "/shots/a.png".
    std::string normalised = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) normalised += (i ? "/" : "") + parts[i];

    std::string drive, directory, fileName, extension;
    Core::SplitPath(normalised, drive, directory, fileName, extension);
    if (fileName.empty()) {
        TESS_LOG(2, kSource, "file name") << "image sequence path has no file name: " << path;
        return false;
    }
    m_stem = drive + directory + fileName;
    m_extension = extension;
    m_format = FormatOfExtension(extension);
    return true;
}

std::string ImageSequenceTarget::GetFramePath(int32_t number) const
{
    return GetNumberedPath(number, 4, m_extension);
}

std::string ImageSequenceTarget::GetNumberedPath(int32_t number, int32_t digits, const std::string& extension) const
{
    char text[24];
    // The width is a minimum: with four digits, 7 gives "0007" and 12345 keeps all five. The clamp
    // to 12 keeps the text within the 24 bytes, as a 32-bit number needs at most 11 characters
    // with its sign.
    std::snprintf(text, sizeof(text), "%0*d", int(std::clamp(digits, 1, 12)), int(number));
    return m_stem + text + extension;
}

} // namespace Tessarine::FwdFX
