#pragma once
// The current NURBS surface kind: orders, counts, forms and knot vectors in U and V, curves on the surface (its
// node sources) and normal flipping. Forms are numbered 0 periodic, 1 closed, 2 open.

#include <cstdint>

#include "sdk/fbx/geometry/FbxNurbs.h"

namespace Tessarine::fbx {

class FbxNode;

class FbxNurbsSurface : public FbxGeometry {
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

    void SetOrder(int32_t uOrder, int32_t vOrder);
    int32_t GetUOrder() const { return mU.order; }
    int32_t GetVOrder() const { return mV.order; }
    void SetStep(int32_t uStep, int32_t vStep);
    int32_t GetUStep() const { return mU.step; }
    int32_t GetVStep() const { return mV.step; }
    void SetSurfaceMode(int32_t mode) { mSurfaceMode = mode; }
    int32_t GetSurfaceMode() const { return mSurfaceMode; }
    int32_t GetUCount() const { return mU.count; }
    int32_t GetVCount() const { return mV.count; }
    EType GetNurbsUType() const { return static_cast<EType>(mU.form); }
    EType GetNurbsVType() const { return static_cast<EType>(mV.form); }

    int32_t UKnotCount() const { return mU.KnotCount(); }
    int32_t VKnotCount() const { return mV.KnotCount(); }
    double* UKnotArray() const { return mU.knots; }
    double* VKnotArray() const { return mV.knots; }
    int32_t GetUSpanCount() const;
    int32_t GetVSpanCount() const;

    void SetApplyFlipUV(bool flag) { mApplyFlipUV = flag; }
    bool GetApplyFlipUV() const { return mApplyFlipUV; }
    void SetApplyFlipLinks(bool flag) { mApplyFlipLinks = flag; }
    bool GetApplyFlipLinks() const { return mApplyFlipLinks; }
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
    FbxNurbsDirection mU;
    FbxNurbsDirection mV;
    int32_t mSurfaceMode = 4;
    bool mApplyFlipUV = false;
    bool mApplyFlipLinks = false;
    bool mFlipNormals = false;
};

} // namespace Tessarine::fbx
