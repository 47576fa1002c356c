#pragma once

// Positions of the half-edge mesh. Stand-in for the geometric value types
// until they are shared by the library (fold into them then).

namespace Tessarine::fbx {

struct FbxGeomPoint3d {
    double x;
    double y;
    double z;
};

} // namespace Tessarine::fbx
