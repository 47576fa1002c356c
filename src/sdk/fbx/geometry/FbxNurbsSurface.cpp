#include "sdk/fbx/geometry/FbxNurbsSurface.h"

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

FbxObjectQuery NurbsSurfaceNodeQuery() { return FbxObjectQuery::ObjectType(FbxNode::StaticClassId()); }

} // namespace

FBX_IMPLEMENT_CLASS(FbxNurbsSurface, NurbsSurface);

FbxNurbsSurface::FbxNurbsSurface(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxNurbsSurface::~FbxNurbsSurface() = default;

void FbxNurbsSurface::Reset()
{
    ResetGrid();
    mFlipNormals = false;
}

void FbxNurbsSurface::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    Reset();
}

void FbxNurbsSurface::Teardown(bool recursive)
{
    Reset();
    FbxGeometry::Teardown(recursive);
}

int32_t FbxNurbsSurface::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::NurbsSurface); }

void FbxNurbsSurface::InitControlPoints(int32_t n) { FbxGeometryBase::InitControlPoints(n); }

bool FbxNurbsSurface::InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType)
{
    return FbxNurbsInitGrid(*this, mU, mV, uCount, uType, vCount, vType);
}

int32_t FbxNurbsSurface::GetUSpanCount() const { return GridSpanCount(mU, GetControlPointsCount()); }

int32_t FbxNurbsSurface::GetVSpanCount() const { return GridSpanCount(mV, GetControlPointsCount()); }

bool FbxNurbsSurface::AddCurveOnSurface(FbxNode* node)
{
    if (node == nullptr) return false;
    if (RootProperty().IsConnectedSrcObject(node)) return true;
    return RootProperty().ConnectSrcObject(node);
}

int32_t FbxNurbsSurface::GetCurveOnSurfaceCount() const
{
    return RootProperty().GetSrcObjectCountMatching(NurbsSurfaceNodeQuery());
}

FbxNode* FbxNurbsSurface::GetCurveOnSurface(int32_t index)
{
    return FbxNode::Cast(RootProperty().GetSrcObjectMatching(NurbsSurfaceNodeQuery(), index));
}

const FbxNode* FbxNurbsSurface::GetCurveOnSurface(int32_t index) const
{
    return FbxNode::Cast(RootProperty().GetSrcObjectMatching(NurbsSurfaceNodeQuery(), index));
}

bool FbxNurbsSurface::RemoveCurveOnSurface(FbxNode* node)
{
    return node != nullptr && RootProperty().DisconnectSrcObject(node);
}

bool FbxNurbsSurface::IsRational() const { return FbxNurbsHasWeights(GetControlPoints(), GetControlPointsCount()); }

bool FbxNurbsSurface::IsValidKnots() const { return mU.IsValidKnots() && mV.IsValidKnots(); }

FbxObject& FbxNurbsSurface::Copy(const FbxObject& other)
{
    if (!IsSameClass(other) || &other == this) return *this;
    const auto& source = static_cast<const FbxNurbsSurface&>(other);
    Reset();
    CopyGridSettings(source);
    if (InitControlPoints(source.mU.count, static_cast<EType>(source.mU.form), source.mV.count,
                          static_cast<EType>(source.mV.form))) {
        mU.CopyKnotsFrom(source.mU);
        mV.CopyKnotsFrom(source.mV);
    }
    mFlipNormals = source.mFlipNormals;

    // The curves on the surface become clones of the other's.
    for (int32_t i = GetCurveOnSurfaceCount() - 1; i >= 0; --i) RemoveCurveOnSurface(GetCurveOnSurface(i));
    for (int32_t i = 0; i < source.GetCurveOnSurfaceCount(); ++i) {
        const FbxNode* node = source.GetCurveOnSurface(i);
        FbxNode* clone = node ? FbxNode::Cast(node->Clone(0, nullptr, nullptr)) : nullptr;
        if (clone != nullptr && !RootProperty().IsConnectedSrcObject(clone)) RootProperty().ConnectSrcObject(clone);
    }
    FbxGeometry::Copy(other);
    return *this;
}

} // namespace Tessarine::fbx
