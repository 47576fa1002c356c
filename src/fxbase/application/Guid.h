#pragma once
// Node and layer GUIDs: 36 characters of lower-case hexadecimal of a
// time-based UUID in the groups 8-4-4-4-12, compared as exact bytes. An
// empty GUID means none.

#include <string>

namespace Tessarine::FXBase {

// A new GUID text; empty only when no UUID could be made at all.
std::string CreateGuidString();

// True for the form of a GUID: 36 characters, hexadecimal digits (either
// case) in the groups 8-4-4-4-12 joined by hyphens.
bool IsGuidText(const std::string& text);

} // namespace Tessarine::FXBase
