#pragma once

// Small read-only queries through which an importer reaches the payload of
// tags: packed normals and UVW coordinates, and exact comparisons.

#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseList2D;

// The four corner normals of a polygon from a normal tag's data: 12 int16
// per polygon (x, y, z of the four corners), each times 1/32000.
void GetNormals(const int16_t* data, int32_t polygon, GeVector normals[4]);

// The four corner UVW vectors of a polygon from a UVW tag's packed data:
// 32 bytes per polygon, 8 per corner.
void GetUVW(const uint8_t* packed, int32_t polygon, GeVector uvw[4]);
// One corner from its two little-endian words: plain floats when bit 0 of
// the second word is clear, else three packed half-precision values.
GeVector DecodeUVWCorner(uint32_t w0, uint32_t w1);

// The int32 stored under 1002 in an element's data, 0 when absent.
int32_t GetSplineSetting1002(const BaseList2D& element);

inline bool MatrixEqual(const GeMatrix& a, const GeMatrix& b) { return IsEqual(a, b); }
inline bool VectorDiffers(const GeVector& a, const GeVector& b) { return !IsEqual(a, b); }

} // namespace Tessarine::c4dfile
