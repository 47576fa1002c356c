#pragma once
// Six-slice cubes (+x, -x, +y, -y, +z, -z) as the effects' cube lookup
// reads them: the slice a direction meets and where on it.

#include <array>
#include <cmath>

namespace TessTest {

// The slice and the place on it, s to the right and t downwards, both -1
// to 1.
inline void ProbeCubePlace(const std::array<double, 3>& d, int& face, double& s, double& t)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    double m;
    if (ax >= ay && ax >= az) {
        m = ax, face = d[0] > 0 ? 0 : 1, s = d[0] > 0 ? -d[2] : d[2], t = -d[1];
    } else if (ay >= az) {
        m = ay, face = d[1] > 0 ? 2 : 3, s = d[0], t = d[1] > 0 ? d[2] : -d[2];
    } else {
        m = az, face = d[2] > 0 ? 4 : 5, s = d[2] > 0 ? d[0] : -d[0], t = -d[1];
    }
    s /= m;
    t /= m;
}

} // namespace TessTest
