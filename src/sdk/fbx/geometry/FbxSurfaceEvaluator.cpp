/*
 * Samples NURBS and patch surfaces on a regular grid from control points, weights and knots that
 * it borrows. The setters store their values and call Invalidate; the next query runs Prepare,
 * which asks the subclass for the sample count of each direction and then for a table of control
 * indices and basis values. ForEachTerm multiplies the U and V tables, and points, influences and
 * weighted mappings are sums over its terms. Normals are taken from neighbouring points of the
 * cached grid. The borrowed arrays must stay alive and unchanged between a setter and the queries
 * that follow.
 */
#include "sdk/fbx/geometry/FbxSurfaceEvaluator.h"

#include "sdk/fbx/core/FbxNurbsEval.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"

#include <algorithm>
#include <new>

namespace Tessarine::fbx {

namespace {

// ---- NURBS ----

// The stored control index of basis index j along a direction of `count` points.
int32_t SurfaceNurbsWrap(int32_t j, int32_t count, int form)
{
    // For 5 points, index 5 gives 4 when open, 0 when closed and 0 when periodic; periodic index 7
    // gives 2. A periodic index that would have to wrap twice, such as 10, gives -1.
    if (j < count) return j;
    if (form == kFbxNurbsOpen) return count - 1;
    if (form == kFbxNurbsClosed) return 0;
    return j - count < count ? j - count : -1;
}

// One NURBS direction: its curve form, last basis index n and degree p from the count, order, closed flag and
// knot count. Closed directions tell the periodic form (count + 2 order - 1 knots) from the closed one.
struct SurfaceNurbsAxis {
    int form = kFbxNurbsOpen;
    int32_t n = -1;
    int32_t p = -1;
    bool valid = false;

    SurfaceNurbsAxis(int32_t count, int32_t order, bool closed, const double* knots, int32_t knotCount)
    {
        if (count < 1 || order < 1 || knots == nullptr) return;
        p = order - 1;
        if (!closed) {
            form = kFbxNurbsOpen;
            n = count - 1;
        } else if (static_cast<int64_t>(knotCount) == static_cast<int64_t>(count) + 2 * int64_t{order} - 1) {
            // For 4 points of order 4, 11 knots mean periodic: n is 4 + 3 - 1 = 6, because the
            // first p points are used again at the end. Any other knot count is taken as closed,
            // where n = 4 repeats just the first point.
            form = kFbxNurbsPeriodic;
            n = count + p - 1;
        } else {
            form = kFbxNurbsClosed;
            n = count;
        }
        // At least p + 1 basis functions are needed for one full span, and the samplers read knots
        // up to n + p + 1. An open cubic direction of 4 points has n = 3 and so needs 8 knots.
        if (n < p || static_cast<int64_t>(n) + p + 2 > knotCount) return;
        // Every basis index of every span must reach a stored point.
        if (SurfaceNurbsWrap(n, count, form) < 0) return;
        valid = true;
    }
};

class FbxNurbsSurfaceSampler final : public FbxSurfaceEvaluator {
public:
    FbxNurbsSurfaceSampler(int32_t uOrder, int32_t vOrder) : mUOrder(uOrder), mVOrder(vOrder) {}

    void SetDoubleArray(int32_t kind, const double* values, int32_t count) override
    {
        // The pointers are stored, not the values. Counts are not judged here: SurfaceNurbsAxis
        // checks them at sampling time, so points, knots and flags may be set in any order.
        switch (kind) {
        case eWeights:
            mWeights = values;
            mWeightCount = count;
            break;
        case eUKnots:
            mUKnots = values;
            mUKnotCount = count;
            break;
        case eVKnots:
            mVKnots = values;
            mVKnotCount = count;
            break;
        default:
            // An unknown kind changes nothing and leaves the cached samples valid.
            return;
        }
        Invalidate();
    }

protected:
    SurfaceNurbsAxis Axis(bool v) const
    {
        return v ? SurfaceNurbsAxis(mVCount, mVOrder, GetVClosed(), mVKnots, mVKnotCount)
                 : SurfaceNurbsAxis(mUCount, mUOrder, GetUClosed(), mUKnots, mUKnotCount);
    }

    int64_t SampleCount(bool v) const override
    {
        const SurfaceNurbsAxis axis = Axis(v);
        if (!axis.valid) return 0;
        const double* knots = v ? mVKnots : mUKnots;
        // Repeated knots make spans of zero length, which give no samples. Knots 0 0 0 0 1 2 2 2 2
        // with p = 3 and n = 4 have two real spans; at step 4 an open direction gets 2 * 4 + 1 = 9
        // samples. A closed one omits the last, which would repeat the first.
        int64_t spans = 0;
        for (int32_t k = axis.p; k <= axis.n; ++k)
            if (knots[k] < knots[k + 1]) ++spans;
        if (spans == 0) return 0;
        return spans * (v ? mVStep : mUStep) + ((v ? GetVClosed() : GetUClosed()) ? 0 : 1);
    }

    // Must produce exactly the number of samples that SampleCount announced, or Prepare marks the
    // surface invalid. Prepare calls it only after a positive count, so the axis is valid and has
    // a real span.
    void FillDirection(bool v, Direction& out) const override
    {
        const SurfaceNurbsAxis axis = Axis(v);
        const double* knots = v ? mVKnots : mUKnots;
        const int32_t knotCount = v ? mVKnotCount : mUKnotCount;
        const int32_t count = v ? mVCount : mUCount;
        const int32_t step = v ? mVStep : mUStep;
        const bool closed = v ? GetVClosed() : GetUClosed();
        out.width = axis.p + 1;
        out.index.clear();
        out.basis.clear();
        std::vector<double> basis(static_cast<size_t>(out.width));
        auto add = [&](int32_t span, double u) {
            FbxNurbsBasisFunctions(axis.n, axis.form, axis.p, span, u, knots, knotCount, basis.data());
            for (int32_t a = 0; a <= axis.p; ++a) {
                // On a given span only p + 1 basis functions differ from zero, those from span - p
                // to span; for a cubic on span 5 they are 2 to 5.
                out.index.push_back(SurfaceNurbsWrap(span - axis.p + a, count, axis.form));
                out.basis.push_back(basis[static_cast<size_t>(a)]);
            }
        };
        for (int32_t k = axis.p; k <= axis.n; ++k) {
            if (!(knots[k] < knots[k + 1])) continue;
            // s stops before step, as the next span starts at the right end: a span from 1 to 3 at
            // step 4 gives 1, 1.5, 2 and 2.5.
            for (int32_t s = 0; s < step; ++s) add(k, knots[k] + s * (knots[k + 1] - knots[k]) / step);
        }
        // No further span starts at the end of an open direction, so its closing sample is added
        // separately.
        if (!closed) add(axis.n, knots[axis.n + 1]);
        out.count = static_cast<int32_t>(out.index.size() / static_cast<size_t>(out.width));
    }

    bool IsRational() const override { return true; }

    double ControlWeight(int32_t point) const override
    {
        // A separate weight array takes precedence; points beyond its length fall back to their
        // own w.
        if (mWeights != nullptr && point < mWeightCount) return mWeights[point];
        return mPoints[point].w;
    }

private:
    int32_t mUOrder;
    int32_t mVOrder;
    const double* mWeights = nullptr;
    int32_t mWeightCount = 0;
    const double* mUKnots = nullptr;
    int32_t mUKnotCount = 0;
    const double* mVKnots = nullptr;
    int32_t mVKnotCount = 0;
};

// ---- patches ----

// A patch basis: row i holds the coefficients of t^3, t^2, t and 1 of blending function i; `points` control
// points per patch, `step` points between neighbouring patches.
struct SurfacePatchBasis {
    // The first row of the Bezier entry is (1 - t)^3 written out. In each basis the rows add up to
    // 1 for every t, so patch points need no division by a weight sum.
    double rows[4][4];
    int32_t points;
    int32_t step;
};

// SurfacePatchBasisOf uses the patch type as the index into this table, so the order of the
// entries must not change.
const SurfacePatchBasis kSurfacePatchBases[] = {
        // Bezier
        {{{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}}, 4, 3},
        // BezierQuadric
        {{{0, 1, -2, 1}, {0, -2, 2, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}, 3, 2},
        // Cardinal
        {{{-0.5, 1, -0.5, 0}, {1.5, -2.5, 0, 1}, {-1.5, 2, 0.5, 0}, {0.5, -0.5, 0, 0}}, 4, 1},
        // BSpline
        {{{-1.0 / 6, 0.5, -0.5, 1.0 / 6}, {0.5, -1, 0, 2.0 / 3}, {-0.5, 0.5, 0.5, 1.0 / 6}, {1.0 / 6, 0, 0, 0}}, 4, 1},
        // Linear
        {{{0, 0, -1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 2, 1},
};

const SurfacePatchBasis* SurfacePatchBasisOf(int32_t type)
{
    // A type outside the table yields null, which PatchCount turns into zero patches; Prepare then
    // stops before FillDirection would dereference it.
    return type >= 0 && type <= 4 ? &kSurfacePatchBases[type] : nullptr;
}

class FbxPatchSurfaceSampler final : public FbxSurfaceEvaluator {
public:
    FbxPatchSurfaceSampler(int32_t uType, int32_t vType)
        : mUBasis(SurfacePatchBasisOf(uType)), mVBasis(SurfacePatchBasisOf(vType))
    {
    }

protected:
    // Patches along a direction of `count` points: closed directions wrap, so every `step` points start one.
    static int64_t PatchCount(const SurfacePatchBasis* basis, int32_t count, bool closed)
    {
        if (basis == nullptr || count < basis->points) return 0;
        // An open Bezier direction of 7 points has (7 - 4) / 3 + 1 = 2 patches, sharing the fourth
        // point; a closed one needs only 6 points for two. Points left over by the division start
        // no patch.
        return closed ? count / basis->step : (count - basis->points) / basis->step + 1;
    }

    int64_t SampleCount(bool v) const override
    {
        const bool closed = v ? GetVClosed() : GetUClosed();
        const int64_t patches = PatchCount(v ? mVBasis : mUBasis, v ? mVCount : mUCount, closed);
        if (patches == 0) return 0;
        return patches * (v ? mVStep : mUStep) + (closed ? 0 : 1);
    }

    void FillDirection(bool v, Direction& out) const override
    {
        const SurfacePatchBasis& basis = *(v ? mVBasis : mUBasis);
        const int32_t count = v ? mVCount : mUCount;
        const int32_t step = v ? mVStep : mUStep;
        const bool closed = v ? GetVClosed() : GetUClosed();
        const int64_t patches = PatchCount(&basis, count, closed);
        const int64_t samples = SampleCount(v);
        out.width = basis.points;
        out.count = static_cast<int32_t>(samples);
        out.index.resize(static_cast<size_t>(samples) * static_cast<size_t>(basis.points));
        out.basis.resize(out.index.size());
        for (int64_t g = 0; g < samples; ++g) {
            // The closing sample of an open direction would fall into a patch past the end, so it
            // is held in the last one with t = 1: with 2 patches at step 4, sample 8 is patch 1
            // and t = (8 - 4) / 4.
            const int64_t patch = std::min(g / step, patches - 1);
            const double t = static_cast<double>(g - patch * step) / step;
            for (int32_t i = 0; i < basis.points; ++i) {
                const double* r = basis.rows[i];
                const int64_t raw = patch * basis.step + i;
                const size_t slot = static_cast<size_t>(g) * static_cast<size_t>(basis.points) + static_cast<size_t>(i);
                // In a closed Bezier direction of 6 points the second patch uses 3, 4, 5 and then
                // 6 % 6 = 0, which joins it to the start.
                out.index[slot] = static_cast<int32_t>(closed ? raw % count : std::min<int64_t>(raw, count - 1));
                out.basis[slot] = ((r[0] * t + r[1]) * t + r[2]) * t + r[3];
            }
        }
    }

private:
    const SurfacePatchBasis* mUBasis;
    const SurfacePatchBasis* mVBasis;
};

} // namespace

// ---- the shared sampler ----

FbxSurfaceEvaluator* FbxSurfaceEvaluator::CreateNurbs(int32_t uOrder, int32_t vOrder)
{
    // No pointer is kept here, so the new object belongs to the caller.
    return new FbxNurbsSurfaceSampler(uOrder, vOrder);
}

FbxSurfaceEvaluator* FbxSurfaceEvaluator::CreatePatch(int32_t uType, int32_t vType)
{
    return new FbxPatchSurfaceSampler(uType, vType);
}

FbxSurfaceEvaluator::~FbxSurfaceEvaluator() = default;

void FbxSurfaceEvaluator::SetUClosed(bool closed)
{
    mUClosed = closed ? 1 : 0;
    Invalidate();
}

void FbxSurfaceEvaluator::SetVClosed(bool closed)
{
    mVClosed = closed ? 1 : 0;
    Invalidate();
}

void FbxSurfaceEvaluator::SetUStep(int32_t step)
{
    // The samplers divide by the step, so anything below 1 is raised to 1.
    mUStep = step < 1 ? 1 : step;
    Invalidate();
}

void FbxSurfaceEvaluator::SetVStep(int32_t step)
{
    mVStep = step < 1 ? 1 : step;
    Invalidate();
}

void FbxSurfaceEvaluator::SetControlPoints(const FbxVec4d* points, int32_t uCount, int32_t vCount)
{
    mPoints = points;
    // Null points or a negative count become a zero count, which Prepare treats as having no
    // surface.
    mUCount = points != nullptr && uCount > 0 ? uCount : 0;
    mVCount = points != nullptr && vCount > 0 ? vCount : 0;
    Invalidate();
}

void FbxSurfaceEvaluator::SetDoubleArray(int32_t, const double*, int32_t) {}

double FbxSurfaceEvaluator::ControlWeight(int32_t) const { return 1.0; }

bool FbxSurfaceEvaluator::Prepare()
{
    if (!mDirty) return mValid;
    // Cleared before the checks, so a failure is remembered like a success and repeated queries
    // return at once until the next Invalidate.
    mDirty = false;
    mValid = false;
    mRefused = false;
    mSamplesDone = false;
    mSamples.clear();
    mU = Direction();
    mV = Direction();
    if (mPoints == nullptr || mUCount == 0 || mVCount == 0) return false;
    const int64_t nu = SampleCount(false);
    const int64_t nv = SampleCount(true);
    if (nu <= 0 || nv <= 0) return false;
    // Each count is compared alone first, so the product is formed only from two counts within the
    // limit. mRefused tells a grid that is too large from incomplete input, which merely leaves
    // mValid false.
    if (nu > kFbxMaxSurfaceSamples || nv > kFbxMaxSurfaceSamples || nu * nv > kFbxMaxSurfaceSamples) {
        mRefused = true;
        return false;
    }
    FillDirection(false, mU);
    FillDirection(true, mV);
    mValid = mU.count == nu && mV.count == nv;
    return mValid;
}

bool FbxSurfaceEvaluator::IsRefused()
{
    // Brings the flag up to date with the latest setters before it is read.
    Prepare();
    return mRefused;
}

int32_t FbxSurfaceEvaluator::GetUCount() { return Prepare() ? mU.count : 0; }

int32_t FbxSurfaceEvaluator::GetVCount() { return Prepare() ? mV.count : 0; }

template <typename F>
void FbxSurfaceEvaluator::ForEachTerm(int32_t i, int32_t j, F&& visit) const
{
    // Valid only after Prepare returned true and for i and j within the sample counts, as the
    // tables are indexed without checks.
    const size_t ub = static_cast<size_t>(i) * static_cast<size_t>(mU.width);
    const size_t vb = static_cast<size_t>(j) * static_cast<size_t>(mV.width);
    for (int32_t b = 0; b < mV.width; ++b) {
        const double nv = mV.basis[vb + static_cast<size_t>(b)];
        // Control points are stored with U running fastest: with 5 points along U, V index 2 and U
        // index 3 give point 2 * 5 + 3 = 13.
        const int32_t row = mV.index[vb + static_cast<size_t>(b)] * mUCount;
        for (int32_t a = 0; a < mU.width; ++a)
            visit(row + mU.index[ub + static_cast<size_t>(a)], nv * mU.basis[ub + static_cast<size_t>(a)]);
    }
}

FbxVec4d FbxSurfaceEvaluator::SamplePoint(int32_t i, int32_t j) const
{
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    ForEachTerm(i, j, [&](int32_t point, double f) {
        // The coordinates are summed without their weight while w sums the weights, so rational
        // control points count as already multiplied by theirs: a point with x = 4 and weight 2
        // lies at x = 2.
        const FbxVec4d& p = mPoints[point];
        x += f * p.x;
        y += f * p.y;
        z += f * p.z;
        w += f * ControlWeight(point);
    });
    // A weight sum of zero cannot be divided by, so the plain sums are returned then.
    if (IsRational() && w != 0.0) return {x / w, y / w, z / w, 1.0};
    return {x, y, z, 1.0};
}

void FbxSurfaceEvaluator::Influences(int32_t i, int32_t j, std::vector<int32_t>& points,
                                     std::vector<double>& weights) const
{
    points.clear();
    weights.clear();
    double sum = 0.0;
    ForEachTerm(i, j, [&](int32_t point, double f) {
        sum += f * ControlWeight(point);
        if (f == 0.0) return;
        // Wrapped indices may name one control point twice: it gets one relation.
        const auto found = std::find(points.begin(), points.end(), point);
        if (found == points.end()) {
            points.push_back(point);
            weights.push_back(f);
        } else {
            weights[static_cast<size_t>(found - points.begin())] += f;
        }
    });
    // The same divisor as in SamplePoint, so adding up the control points times these weights
    // gives the sampled position.
    if (IsRational() && sum != 0.0)
        for (double& weight : weights) weight /= sum;
}

const std::vector<FbxVec4d>& FbxSurfaceEvaluator::Samples()
{
    // Filled on first use and kept until Prepare runs again after a setter, which also clears it.
    // The reference is to that member, so its contents change with the next refresh; without a
    // valid surface it is empty.
    if (Prepare() && !mSamplesDone) {
        mSamples.resize(static_cast<size_t>(mU.count) * static_cast<size_t>(mV.count));
        for (int32_t j = 0; j < mV.count; ++j)
            for (int32_t i = 0; i < mU.count; ++i)
                mSamples[static_cast<size_t>(j) * static_cast<size_t>(mU.count) + static_cast<size_t>(i)] =
                        SamplePoint(i, j);
        mSamplesDone = true;
    }
    return mSamples;
}

void FbxSurfaceEvaluator::EvaluateSurface(FbxVec4d* points)
{
    // The caller's buffer must hold GetUCount() * GetVCount() points, U fastest; with no valid
    // surface nothing is written.
    if (points == nullptr) return;
    const std::vector<FbxVec4d>& samples = Samples();
    std::copy(samples.begin(), samples.end(), points);
}

void FbxSurfaceEvaluator::EvaluateNormals(FbxVec4d* normals)
{
    if (normals == nullptr) return;
    const std::vector<FbxVec4d>& samples = Samples();
    if (samples.empty()) return;
    const int32_t nu = mU.count;
    const int32_t nv = mV.count;
    const bool cu = GetUClosed();
    const bool cv = GetVClosed();
    // Neighbouring samples (wrapping across a closed direction, one-sided at an open border).
    auto at = [&](int32_t i, int32_t j) -> const FbxVec4d& {
        return samples[static_cast<size_t>(j) * static_cast<size_t>(nu) + static_cast<size_t>(i)];
    };
    // With 5 samples, the lower neighbour of 0 is 4 when closed and 0 when open; the upper
    // neighbour of 4 is 0 or 4.
    auto lower = [](int32_t k, int32_t n, bool closed) { return k > 0 ? k - 1 : (closed ? n - 1 : 0); };
    auto upper = [](int32_t k, int32_t n, bool closed) { return k + 1 < n ? k + 1 : (closed ? 0 : n - 1); };
    for (int32_t j = 0; j < nv; ++j) {
        for (int32_t i = 0; i < nu; ++i) {
            const FbxVec4d du = at(upper(i, nu, cu), j) - at(lower(i, nu, cu), j);
            const FbxVec4d dv = at(i, upper(j, nv, cv)) - at(i, lower(j, nv, cv));
            // The differences are not divided by their spacing, since only the direction survives
            // normalising. The order of the product picks the side: du times dv would point the
            // opposite way.
            FbxVec4d normal = dv.CrossProduct(du);
            normal.Normalize();
            normal.w = 1.0;
            normals[static_cast<size_t>(j) * static_cast<size_t>(nu) + static_cast<size_t>(i)] = normal;
        }
    }
}

void FbxSurfaceEvaluator::EvaluateWeightedMapping(FbxWeightedMapping& mapping)
{
    if (!Prepare()) return;
    std::vector<int32_t> points;
    std::vector<double> weights;
    for (int32_t j = 0; j < mV.count; ++j) {
        for (int32_t i = 0; i < mU.count; ++i) {
            Influences(i, j, points, weights);
            // The same numbering as in Samples, so mapping entries and evaluated points match by
            // index.
            const int32_t sample = j * mU.count + i;
            for (size_t k = 0; k < points.size(); ++k) mapping.Add(points[k], sample, weights[k]);
        }
    }
}

} // namespace Tessarine::fbx
