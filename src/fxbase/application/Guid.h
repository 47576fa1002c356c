#pragma once
// Node and layer GUIDs: 36 characters of lower-case hexadecimal of a
// time-based UUID in the groups 8-4-4-4-12, compared as exact bytes. An
// empty GUID means none.

#include <string>

namespace Tessarine::FXBase {

// A new GUID text; empty only when no UUID could be made at all.
std::string CreateGuidString();

} // namespace Tessarine::FXBase
