#pragma once
// The words the FBX files use for a layer element's mapping mode (codes 0 to 5) and reference mode (codes 0 to
// 2): one table for every writer.

#include <cstdint>

namespace Tessarine::fbx {

inline constexpr const char* kFbxMappingModeTokens[] = {
        "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
inline constexpr const char* kFbxReferenceModeTokens[] = {"Direct", "Index", "IndexToDirect"};

// The word of a mapping mode; "NoMappingInformation" for a code outside 0 to 5.
inline const char* FbxMappingModeToken(int32_t mode)
{
    return mode >= 0 && mode <= 5 ? kFbxMappingModeTokens[mode] : kFbxMappingModeTokens[0];
}

// The word of a reference mode; "Direct" for a code outside 0 to 2.
inline const char* FbxReferenceModeToken(int32_t mode)
{
    return mode >= 0 && mode <= 2 ? kFbxReferenceModeTokens[mode] : kFbxReferenceModeTokens[0];
}

} // namespace Tessarine::fbx
