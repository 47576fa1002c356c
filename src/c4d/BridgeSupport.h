#pragma once
// Small readers the bridge uses on library elements: parameters by id (each
// only when present and of the expected kind), text, matrices.

#include "c4d/Records.h"

#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>
#include <string>

namespace Tessarine::c4dfile
{
class BaseList2D;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

// The log source of the bridge.
inline constexpr const char* kLogSource = "C4D\\C4DFile";

std::string ToStdString(const c4dfile::GeString& text);

bool ReadFloatParameter(c4dfile::BaseList2D* element, int32_t id, float& out);
bool ReadIntParameter(c4dfile::BaseList2D* element, int32_t id, int32_t& out);
bool ReadVectorParameter(c4dfile::BaseList2D* element, int32_t id, Float3& out);
bool ReadStringParameter(c4dfile::BaseList2D* element, int32_t id, std::string& out);
// The linked element, null when absent or empty.
c4dfile::BaseList2D* ReadLinkParameter(c4dfile::BaseList2D* element, int32_t id);

inline Float3 ToFloat3(const c4dfile::GeVector& v) { return Float3{float(v.x), float(v.y), float(v.z)}; }
// Rows X, Y, Z axis (each then 0) and position (then 1).
void StoreMatrix(const c4dfile::GeMatrix& m, float out[16]);

} // namespace Tessarine::TessarineC4D
