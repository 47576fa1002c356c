#pragma once
// What the face detector and the landmark fit exchange with their owner: a
// face as 68 landmarks and its box, in coordinates normalised to the image
// (x -1 at the left .. 1 at the right, y -1 at the bottom .. 1 at the top),
// its box in pixels of the image it was found in, and whether the record
// holds a face. An image handed to them is kept as 8-bit RGB.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {

struct DLibFaceRecord {
    static constexpr int32_t kLandmarks = 68;
    float m_landmarks[kLandmarks][2] = {};
    float m_rect[4] = {};        // left, top, right, bottom
    int32_t m_pixelRect[4] = {}; // left, top, right, bottom
    int32_t m_valid = 0;
};
static_assert(sizeof(DLibFaceRecord) == 580, "the face record is exchanged as 580 bytes");

struct DLibImage {
    // 32-bit pixels with their bytes red, green, blue and a fourth that is
    // not used (an R8G8B8A8 image, as every video image is), rows pitch
    // bytes apart. False, leaving the image as it was, for a null pointer,
    // a width or height of 0 or less, or a pitch shorter than a row.
    bool Assign(int32_t width, int32_t height, uint32_t pitch, const void* pixels);

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_rgb; // width x height x 3 bytes, top row first
};

// Pixel coordinates of an image of the given size to the normalised ones.
inline float DLibNormaliseX(float x, int32_t width) { return x / float(width) * 2.0f - 1.0f; }
inline float DLibNormaliseY(float y, int32_t height) { return -(y / float(height) * 2.0f - 1.0f); }

// A face's box (left, top, right, bottom) from pixels of an image of the
// given size: the normalised box and the pixel box, valid, no landmarks.
DLibFaceRecord DLibFaceFromPixels(const int32_t box[4], int32_t width, int32_t height);
// The normalised box of the face back to pixels of an image of the given
// size, truncated: left, top, right, bottom.
void DLibFaceToPixels(const DLibFaceRecord& face, int32_t width, int32_t height, int32_t box[4]);
// Up to 68 fitted points (x, y pairs in pixels) into the face's landmarks,
// normalised; valid when there was at least one, else the face is left
// invalid with its landmarks as they were.
void DLibStoreLandmarks(const std::vector<float>& points, int32_t width, int32_t height, DLibFaceRecord& face);

} // namespace Tessarine::Core
