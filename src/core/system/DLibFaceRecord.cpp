/*
 * Converts between the caller's images and pixel boxes and the forms the face workers use: tightly
 * packed RGB and coordinates from -1 to 1 with y pointing up. A detected box is normalised when
 * its record is made, turned back into pixels for the image being tracked, and the fitted points
 * are then normalised into the same record.
 */
#include "core/system/DLibFaceRecord.h"

#include <algorithm>

namespace Tessarine::Core {

bool DLibImage::Assign(int32_t width, int32_t height, uint32_t pitch, const void* pixels)
{
    // The row length is compared in 64 bits so that a large width cannot wrap; 640 pixels need a
    // pitch of at least 2560.
    if (!pixels || width <= 0 || height <= 0 || uint64_t(pitch) < uint64_t(width) * 4u) return false;
    const size_t count = size_t(width) * size_t(height);
    // Images of an unchanged size reuse the buffer without allocating.
    if (m_rgb.size() != count * 3) m_rgb.resize(count * 3);
    const auto* rows = static_cast<const uint8_t*>(pixels);
    uint8_t* out = m_rgb.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + size_t(y) * pitch;
        for (int32_t x = 0; x < width; ++x, out += 3) {
            out[0] = row[x * 4];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 2];
        }
    }
    m_width = width;
    m_height = height;
    return true;
}

DLibFaceRecord DLibFaceFromPixels(const int32_t box[4], int32_t width, int32_t height)
{
    DLibFaceRecord face;
    for (int i = 0; i < 4; ++i) face.m_pixelRect[i] = box[i];
    // In a 640 x 480 image, x 160 becomes -0.5 and y 120 becomes 0.5.
    face.m_rect[0] = DLibNormaliseX(float(box[0]), width);
    face.m_rect[1] = DLibNormaliseY(float(box[1]), height);
    face.m_rect[2] = DLibNormaliseX(float(box[2]), width);
    face.m_rect[3] = DLibNormaliseY(float(box[3]), height);
    face.m_valid = 1;
    return face;
}

void DLibFaceToPixels(const DLibFaceRecord& face, int32_t width, int32_t height, int32_t box[4])
{
    box[0] = int32_t(float(width) * (face.m_rect[0] * 0.5f + 0.5f));
    // Undoes the flip of y: 0.5 at height 480 gives 480 * (1 - 0.75) = 120.
    box[1] = int32_t(float(height) * (1.0f - (face.m_rect[1] * 0.5f + 0.5f)));
    box[2] = int32_t(float(width) * (face.m_rect[2] * 0.5f + 0.5f));
    box[3] = int32_t(float(height) * (1.0f - (face.m_rect[3] * 0.5f + 0.5f)));
}

void DLibStoreLandmarks(const std::vector<float>& points, int32_t width, int32_t height, DLibFaceRecord& face)
{
    // An odd last value is ignored, and points past the 68th are dropped.
    const size_t count = std::min<size_t>(points.size() / 2, DLibFaceRecord::kLandmarks);
    if (count == 0 || width <= 0 || height <= 0) {
        face.m_valid = 0;
        return;
    }
    // Clearing all landmarks first keeps those of an earlier fit from remaining when fewer than 68
    // points arrive.
    std::fill(&face.m_landmarks[0][0], &face.m_landmarks[0][0] + DLibFaceRecord::kLandmarks * 2, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        face.m_landmarks[i][0] = DLibNormaliseX(points[i * 2], width);
        face.m_landmarks[i][1] = DLibNormaliseY(points[i * 2 + 1], height);
    }
    face.m_valid = 1;
}

} // namespace Tessarine::Core
