#pragma once
// Samples NURBS and patch surfaces on a regular grid: sample points (rows by V, U fastest), one normal per sample
// and, for every sample, the control points that influence it with their weights.
//
// A direction is sampled span by span (NURBS: every non-empty knot interval of the parameter range; patches:
// every patch of the basis), each span cut into `step` equal parts; an open direction adds the end of its range,
// a closed one does not (its last cell joins the last sample to the first). A grid of more than
// kFbxMaxSurfaceSamples samples, or one whose settings do not describe a surface (missing knots, a count below
// the order, an unknown basis), has no samples: both counts answer 0.

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxWeightedMapping;

// Largest number of samples a grid may have (2^24).
inline constexpr int64_t kFbxMaxSurfaceSamples = int64_t{1} << 24;

class FbxSurfaceEvaluator {
public:
    // Kinds of double arrays SetDoubleArray takes.
    enum EArrayKind : int32_t { eWeights = 0, eUKnots = 1, eVKnots = 2, eWorkspace = 5 };

    // A NURBS sampler of the two orders (1 or more), or a patch sampler of the two patch types (FbxPatch::EType);
    // null when memory runs out.
    static FbxSurfaceEvaluator* CreateNurbs(int32_t uOrder, int32_t vOrder);
    static FbxSurfaceEvaluator* CreatePatch(int32_t uType, int32_t vType);

    virtual ~FbxSurfaceEvaluator();
    FbxSurfaceEvaluator(const FbxSurfaceEvaluator&) = delete;
    FbxSurfaceEvaluator& operator=(const FbxSurfaceEvaluator&) = delete;

    static void* operator new(std::size_t size) noexcept { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // Adds one relation (control point -> sample, weight) per control point influencing each sample: the weights
    // of a sample reproduce its point from the control points' x, y, z. The mapping must be sized control points
    // by samples; relations it cannot hold are dropped by it.
    virtual void EvaluateWeightedMapping(FbxWeightedMapping& mapping);
    virtual void SetUClosed(bool closed);
    virtual void SetVClosed(bool closed);
    // Parts per span; below 1 counts as 1.
    virtual void SetUStep(int32_t step);
    virtual void SetVStep(int32_t step);
    // Writes GetUCount() x GetVCount() points (w = 1); nothing without samples.
    virtual void EvaluateSurface(FbxVec4d* points);
    virtual int32_t GetUCount();
    virtual int32_t GetVCount();
    // One unit normal per sample, facing the side the grid triangles (A, C, B) and (B, C, D) wind
    // counter-clockwise towards; (0, 0, 0, 1) where the surface has no tangent plane.
    virtual void EvaluateNormals(FbxVec4d* normals);
    // The grid of uCount x vCount points (U fastest); the evaluator keeps the pointer, not a copy.
    virtual void SetControlPoints(const FbxVec4d* points, int32_t uCount, int32_t vCount);
    // Weights (one per control point), U or V knots (count entries); the workspace is accepted and not needed.
    // The evaluator keeps the pointer.
    virtual void SetDoubleArray(int32_t kind, const double* values, int32_t count);

    // Whether the grid was refused for having more than kFbxMaxSurfaceSamples samples.
    bool IsRefused();
    bool GetUClosed() const { return mUClosed != 0; }
    bool GetVClosed() const { return mVClosed != 0; }

    int32_t mUClosed = 0;
    int32_t mVClosed = 0;

protected:
    FbxSurfaceEvaluator() = default;

    // The samples of one direction: for each, `width` (control index, basis value) pairs.
    struct Direction {
        int32_t count = 0;
        int32_t width = 0;
        std::vector<int32_t> index;
        std::vector<double> basis;
    };

    // Samples along U (v false) or V from the current settings, in 64 bits; 0 when the direction cannot be
    // sampled.
    virtual int64_t SampleCount(bool v) const = 0;
    // Fills a direction's table (count samples as SampleCount answered).
    virtual void FillDirection(bool v, Direction& out) const = 0;
    // Whether the sums divide by the weighted basis sum (NURBS) or not (patches).
    virtual bool IsRational() const { return false; }
    // The weight of a control point in the rational sum.
    virtual double ControlWeight(int32_t point) const;
    void Invalidate() { mDirty = true; }

    const FbxVec4d* mPoints = nullptr;
    int32_t mUCount = 0;
    int32_t mVCount = 0;
    int32_t mUStep = 1;
    int32_t mVStep = 1;

private:
    // Rebuilds the tables when a setting changed; true when there are samples.
    bool Prepare();
    // The sample's influences: control indices and weights (merged per control point, zeros dropped).
    void Influences(int32_t i, int32_t j, std::vector<int32_t>& points, std::vector<double>& weights) const;
    FbxVec4d SamplePoint(int32_t i, int32_t j) const;
    // Calls visit(control point, basis product) for every term of sample (i, j).
    template <typename F>
    void ForEachTerm(int32_t i, int32_t j, F&& visit) const;
    // The sample grid, computed once per preparation.
    const std::vector<FbxVec4d>& Samples();

    bool mDirty = true;
    bool mRefused = false;
    bool mValid = false;
    bool mSamplesDone = false;
    Direction mU;
    Direction mV;
    std::vector<FbxVec4d> mSamples;
};

} // namespace Tessarine::fbx
