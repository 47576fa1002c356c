#pragma once
// The current NURBS surface kind: orders, counts, forms and knot vectors in U and V, curves on the surface (its
// node sources) and normal flipping. Forms are numbered 0 periodic, 1 closed, 2 open.

#include <cstdint>

#include "sdk/fbx/geometry/FbxNurbs.h"

namespace Tessarine::fbx {

class FbxNode;

class FbxNurbsSurface : public FbxGeometry, public FbxNurbsGrid {
public:
    FBX_DECLARE_CLASS(FbxNurbsSurface);

    enum EType : int32_t { ePeriodic = 0, eClosed = 1, eOpen = 2 };

    ~FbxNurbsSurface() override;
    // Same class only: the members and knots, clones of the other's curve-on-surface nodes in place of this
    // surface's, then the geometry's copy.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;
    void InitControlPoints(int32_t n) override;

    // Frees the knots; orders, counts and steps 0, forms open, surface mode 4, flags false.
    void Reset();

    // As FbxNurbs::InitControlPoints, without multiplicities.
    bool InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType);

    EType GetNurbsUType() const { return static_cast<EType>(mU.form); }
    EType GetNurbsVType() const { return static_cast<EType>(mV.form); }

    int32_t GetUSpanCount() const;
    int32_t GetVSpanCount() const;

    void SetFlipNormals(bool flag) { mFlipNormals = flag; }
    bool GetFlipNormals() const { return mFlipNormals; }

    // Curves on the surface: its FbxNode sources in connection order. Adding a node that already is one is true.
    bool AddCurveOnSurface(FbxNode* node);
    int32_t GetCurveOnSurfaceCount() const;
    FbxNode* GetCurveOnSurface(int32_t index);
    const FbxNode* GetCurveOnSurface(int32_t index) const;
    bool RemoveCurveOnSurface(FbxNode* node);

    // Whether a control point carries a weight other than 1 (beyond 1e-6).
    bool IsRational() const;
    // Per direction, every knot window of order + 1 knots is non-decreasing and holds at most `order` knots
    // within 1e-6 of its first one.
    bool IsValidKnots() const;

protected:
    friend class FbxObject;
    FbxNurbsSurface(FbxManager* manager, const char* name);

private:
    bool mFlipNormals = false;
};

} // namespace Tessarine::fbx
