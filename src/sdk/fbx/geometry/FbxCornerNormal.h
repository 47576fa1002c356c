#pragma once
// The normal of one polygon corner, as the meshes' normal generation makes it.

#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

// The normal of a corner C between its polygon's previous point P and next point N: (P - C) x (N - C) clockwise,
// the reverse otherwise. Unnormalised, so its length is the area of the parallelogram of the two sides.
inline FbxVec4d FbxCornerNormal(const FbxVec4d& previous, const FbxVec4d& corner, const FbxVec4d& next, bool clockwise)
{
    const FbxVec4d a = previous - corner;
    const FbxVec4d b = next - corner;
    return clockwise ? a.CrossProduct(b) : b.CrossProduct(a);
}

} // namespace Tessarine::fbx
