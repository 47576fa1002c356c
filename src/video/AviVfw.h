#pragma once
// ".avi" movies: the first video stream decoded frame by frame into a 32-bit
// bitmap (rows stored bottom-up, bytes blue, green, red, alpha) that the
// movie texture class copies into its textures. The file is read from the
// disk or, when asked, whole into memory first.

#include "core/renderer/Video.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

class AvMovieDecoder;

class AviVfw : public Core::Video {
public:
    AviVfw();
    ~AviVfw() override;

    // Opens the movie and fills the frame count, size and rate, then makes
    // the textures (CreateTextures). Without keepAlpha every pixel comes out
    // opaque. False, with a record, when the file cannot be read, is not a
    // movie or holds no frames.
    // diskOnly: from the disk alone (no search folders, no project archive).
    bool OpenFile(const std::string& path, bool keepAlpha, bool inMemory, bool diskOnly = false);

    // The frame decoded into the bitmap: height rows of width x 4 bytes, the
    // bottom row first. Null before opening, for a frame outside the movie,
    // or when the frame cannot be decoded (the bitmap then keeps the frame
    // drawn before).
    uint8_t* GetFramePixels(int32_t frame) override;

    bool IsOpen() const { return !m_bitmap.empty(); }
    bool KeepsAlpha() const { return m_keepAlpha; }

private:
    std::unique_ptr<AvMovieDecoder> m_decoder;
    std::vector<uint8_t> m_bitmap;
    bool m_keepAlpha = false;
};

} // namespace Tessarine::TessarineVideo
