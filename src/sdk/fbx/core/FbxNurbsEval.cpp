#include "sdk/fbx/core/FbxNurbsEval.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <cmath>
#include <cstdint>

namespace Tessarine::fbx {

namespace {

// n and p are consistent with a knot vector of knotCount knots: every span
// from p to n has its p + 1 basis functions' knots.
bool NurbsRangeValid(int n, int p, const double* knots, int knotCount)
{
    if (knots == nullptr || p < 0 || n < p) return false;
    return static_cast<int64_t>(n) + p + 2 <= knotCount;
}

// The stored index of control point j, or -1 when there is none.
int NurbsControlIndex(int j, int count, int form)
{
    if (j < 0) return -1;
    if (j < count) return j;
    switch (form) {
    case kFbxNurbsOpen:
        return count - 1;
    case kFbxNurbsClosed:
        return 0;
    case kFbxNurbsPeriodic:
        return j - count < count ? j - count : -1;
    default:
        return -1;
    }
}

} // namespace

int FbxNurbsFindSpan(int n, int p, double u, const double* knots, int knotCount)
{
    if (!NurbsRangeValid(n, p, knots, knotCount)) return -1;
    if (u == knots[n + 1]) return n;
    int low = p;
    int high = n + 1;
    int mid = (low + high) / 2;
    while (!(knots[mid] <= u && u < knots[mid + 1]) && high - low > 1) {
        if (u < knots[mid]) high = mid;
        else low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

bool FbxNurbsBasisFunctions(int n, int form, int p, int i, double u, const double* knots, int knotCount, double* basis)
{
    if (basis == nullptr || !NurbsRangeValid(n, p, knots, knotCount) || i < p || i > n) return false;
    auto* left = static_cast<double*>(MemAllocate(2 * (static_cast<size_t>(p) + 1) * sizeof(double)));
    double* right = left + p + 1;
    basis[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[i + 1 - j];
        right[j] = knots[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double temp = d == 0.0 ? 0.0 : basis[r] / d;
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
    // Open and closed curves end on their last control point: at the end of
    // the parameter range only the last basis function is left. (Inside the
    // last span the values computed above stand.)
    if ((form == kFbxNurbsOpen || form == kFbxNurbsClosed) && i == n && u == knots[n + 1]) {
        for (int r = 0; r < p; ++r) basis[r] = 0.0;
        basis[p] = 1.0;
    }
    MemRelease(left);
    return true;
}

bool FbxNurbsCurvePoint(int n, int count, int form, int p, double u, const double* knots, int knotCount,
                        const FbxVec4d* controlPoints, FbxVec4d& point)
{
    point.Set(0.0, 0.0, 0.0, -1.0);
    if (controlPoints == nullptr || count <= 0 || !std::isfinite(u)) return false;
    if (form != kFbxNurbsOpen && form != kFbxNurbsClosed && form != kFbxNurbsPeriodic) return false;
    const int i = FbxNurbsFindSpan(n, p, u, knots, knotCount);
    if (i < 0) return false;
    // Every control index first, so that a bad one leaves no partial sum.
    for (int k = 0; k <= p; ++k)
        if (NurbsControlIndex(i - p + k, count, form) < 0) return false;

    auto* basis = static_cast<double*>(MemAllocate((static_cast<size_t>(p) + 1) * sizeof(double)));
    FbxNurbsBasisFunctions(n, form, p, i, u, knots, knotCount, basis);
    double sx = 0.0, sy = 0.0, sz = 0.0, sw = 0.0;
    for (int k = 0; k <= p; ++k) {
        const FbxVec4d& cp = controlPoints[NurbsControlIndex(i - p + k, count, form)];
        sw += basis[k] * cp.w;
        sx += basis[k] * cp.x;
        sy += basis[k] * cp.y;
        sz += basis[k] * cp.z;
    }
    MemRelease(basis);

    double marker = -1.0;
    if (sw != 0.0) {
        marker = 1.0;
        sx /= sw;
        sy /= sw;
        sz /= sw;
    }
    point.Set(sx, sy, sz, marker);
    return marker == 1.0;
}

} // namespace Tessarine::fbx
