/*
 * Turns the payload of normal and UVW tags into vectors, and reads one integer from an element's
 * container. GetUVW builds two words per corner with LittleWord and hands them to DecodeUVWCorner,
 * which picks plain floats or packed halves by a flag bit. No state is kept, and the caller must
 * pass a polygon index that the data covers.
 */
#include "sdk/c4dfile/ElementQueries.h"

#include "sdk/c4dfile/Element.h"

#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

uint32_t LittleWord(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

float FloatOfBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A packed value: the sign and top fifteen mantissa bits from the half, the
// exponent field biased by 112.
double UnpackHalf(uint32_t half, uint32_t exponent)
{
    // Exponent 15 with half 0x4000 gives the fields 127 and 0x400000, which is 1.5.
    const uint32_t bits = ((half >> 15) & 1u) << 31 | ((exponent & 31u) + 112u) << 23 | (half & 0x7FFFu) << 8;
    return FloatOfBits(bits);
}

} // namespace

void GetNormals(const int16_t* data, int32_t polygon, GeVector normals[4])
{
    const int16_t* p = data + int64_t(polygon) * 12;
    for (int corner = 0; corner < 4; ++corner) {
        normals[corner] = GeVector(p[corner * 3] * 3.125e-5, p[corner * 3 + 1] * 3.125e-5, p[corner * 3 + 2] * 3.125e-5);
    }
}

GeVector DecodeUVWCorner(uint32_t w0, uint32_t w1)
{
    if ((w1 & 1u) == 0) return GeVector(FloatOfBits(w0), FloatOfBits(w1), 0.0);
    // Above the flag in bit 0, w1 holds three five-bit exponents: w from bit 1, v from bit 6, u
    // from bit 11. UnpackHalf masks off the bits above each.
    const double u = UnpackHalf(w0 >> 16, w1 >> 11);
    const double v = UnpackHalf(w0 & 0xFFFFu, w1 >> 6);
    const double w = UnpackHalf(w1 >> 16, w1 >> 1);
    return GeVector(u, v, w);
}

void GetUVW(const uint8_t* packed, int32_t polygon, GeVector uvw[4])
{
    const uint8_t* p = packed + int64_t(polygon) * 32;
    for (int corner = 0; corner < 4; ++corner) uvw[corner] = DecodeUVWCorner(LittleWord(p + corner * 8), LittleWord(p + corner * 8 + 4));
}

int32_t GetSplineSetting1002(const BaseList2D& element)
{
    return element.GetDataContainer().GetInt32(1002, 0);
}

} // namespace Tessarine::c4dfile
