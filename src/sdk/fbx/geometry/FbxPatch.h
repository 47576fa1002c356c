#pragma once
// A grid of control points read through a patch basis in U and V (Bezier, quadratic Bezier, cardinal, B-spline
// or linear), with closing and capping flags and display steps.

#include <cstdint>

#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

class FbxPatch : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxPatch);

    // Patch bases; in files "Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear".
    enum EType : int32_t { eBezier = 0, eBezierQuadric = 1, eCardinal = 2, eBSpline = 3, eLinear = 4 };

    ~FbxPatch() override;
    // Same class only: the members, the control points sized to the grid, then the geometry's copy.
    FbxObject& Copy(const FbxObject& other) override;
    // The members (types, counts, steps, six flags, surface mode), then the geometry base's content.
    bool WriteContent(FbxStream* stream) const override;
    // The same layout; the grid is sized from the counts read. False at the first short transfer, and for
    // counts that are negative or whose grid exceeds INT32_MAX points (nothing sized then).
    bool ReadContent(FbxStream* stream) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;
    void InitControlPoints(int32_t n) override;
    bool SetControlPointAt(const FbxVec4d& point, int32_t index) override;

    // Types linear, counts and steps 0, flags false, surface mode 4 (the control points are not touched).
    void Reset();

    // Stores counts and types and sizes the control points to uCount x vCount; false, nothing changed, for a
    // negative count or a grid past INT32_MAX points.
    bool InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType);

    void SetStep(int32_t uStep, int32_t vStep);
    void SetSurfaceMode(int32_t mode) { mSurfaceMode = mode; }
    void SetClosed(bool uClosed, bool vClosed);
    void SetUCapped(bool first, bool second);
    void SetVCapped(bool first, bool second);

    int32_t GetUCount() const { return mUCount; }
    int32_t GetVCount() const { return mVCount; }
    EType GetPatchUType() const { return static_cast<EType>(mUType); }
    EType GetPatchVType() const { return static_cast<EType>(mVType); }
    int32_t GetUStep() const { return mUStep; }
    int32_t GetVStep() const { return mVStep; }
    int32_t GetSurfaceMode() const { return mSurfaceMode; }
    bool GetUClosed() const { return mUClosed; }
    bool GetVClosed() const { return mVClosed; }
    bool GetUCappedBottom() const { return mUCappedFirst; }
    bool GetUCappedTop() const { return mUCappedSecond; }
    bool GetVCappedBottom() const { return mVCappedFirst; }
    bool GetVCappedTop() const { return mVCappedSecond; }

    // The file token of a type ("Linear" for an unknown one), and the type of a token (4 for any token that is
    // none of the first four).
    static const char* TypeToken(int32_t type);
    static EType TypeFromToken(const char* token);

protected:
    friend class FbxObject;
    FbxPatch(FbxManager* manager, const char* name);

private:
    int32_t mUType = eLinear;
    int32_t mVType = eLinear;
    int32_t mUCount = 0;
    int32_t mVCount = 0;
    int32_t mUStep = 0;
    int32_t mVStep = 0;
    bool mUClosed = false;
    bool mVClosed = false;
    bool mUCappedFirst = false;
    bool mUCappedSecond = false;
    bool mVCappedFirst = false;
    bool mVCappedSecond = false;
    int32_t mSurfaceMode = 4;
};

} // namespace Tessarine::fbx
