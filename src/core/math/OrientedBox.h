#pragma once

#include "core/math/Matrix33.h"
#include "core/math/Vector3.h"

namespace Tessarine::Core {

// A box of any orientation: half extents along its three axes, the rows of
// rotation, about centre.
struct OrientedBox {
    float halfExtents[3] = {0, 0, 0};
    Vector3 centre;
    Matrix33 rotation;
};

// True when no separating axis exists among the fifteen candidate axes.
bool OrientedBoxesOverlap(const OrientedBox& a, const OrientedBox& b);

} // namespace Tessarine::Core
