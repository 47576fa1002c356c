#include "sdk/fbx/geometry/FbxPatch.h"

#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxNurbs.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

const char* const kPatchTypeTokens[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};

// One field of the content stream: the whole field moves or the transfer fails.
template <typename T>
bool PatchWriteField(FbxStream* stream, const T& value)
{
    return stream->Write(&value, sizeof(T)) == sizeof(T);
}

template <typename T>
bool PatchReadField(FbxStream* stream, T& value)
{
    return stream->Read(&value, sizeof(T)) == sizeof(T);
}

bool PatchReadFlag(FbxStream* stream, bool& value)
{
    uint8_t byte = 0;
    if (!PatchReadField(stream, byte)) return false;
    value = byte != 0;
    return true;
}

} // namespace

FBX_IMPLEMENT_CLASS(FbxPatch, Patch);

FbxPatch::FbxPatch(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxPatch::~FbxPatch() = default;

void FbxPatch::Reset()
{
    mUType = mVType = eLinear;
    mUCount = mVCount = 0;
    mUStep = mVStep = 0;
    mUClosed = mVClosed = false;
    mUCappedFirst = mUCappedSecond = false;
    mVCappedFirst = mVCappedSecond = false;
    mSurfaceMode = 4;
}

void FbxPatch::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    Reset();
}

void FbxPatch::Teardown(bool recursive)
{
    Reset();
    FbxGeometry::Teardown(recursive);
}

int32_t FbxPatch::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Patch); }

void FbxPatch::InitControlPoints(int32_t n) { FbxGeometryBase::InitControlPoints(n); }

bool FbxPatch::SetControlPointAt(const FbxVec4d& point, int32_t index)
{
    return FbxGeometryBase::SetControlPointAt(point, index);
}

bool FbxPatch::InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType)
{
    const int32_t points = FbxNurbsGridPointCount(uCount, vCount);
    if (points < 0) return false;
    mUCount = uCount;
    mVCount = vCount;
    mUType = uType;
    mVType = vType;
    FbxGeometryBase::InitControlPoints(points);
    return GetControlPointsCount() == points;
}

void FbxPatch::SetStep(int32_t uStep, int32_t vStep)
{
    mUStep = uStep;
    mVStep = vStep;
}

void FbxPatch::SetClosed(bool uClosed, bool vClosed)
{
    mUClosed = uClosed;
    mVClosed = vClosed;
}

void FbxPatch::SetUCapped(bool first, bool second)
{
    mUCappedFirst = first;
    mUCappedSecond = second;
}

void FbxPatch::SetVCapped(bool first, bool second)
{
    mVCappedFirst = first;
    mVCappedSecond = second;
}

const char* FbxPatch::TypeToken(int32_t type)
{
    return type >= eBezier && type <= eLinear ? kPatchTypeTokens[type] : kPatchTypeTokens[eLinear];
}

FbxPatch::EType FbxPatch::TypeFromToken(const char* token)
{
    if (token != nullptr) {
        for (int32_t type = eBezier; type < eLinear; ++type) {
            if (std::strcmp(token, kPatchTypeTokens[type]) == 0) return static_cast<EType>(type);
        }
    }
    return eLinear;
}

FbxObject& FbxPatch::Copy(const FbxObject& other)
{
    if (!IsSameClass(other) || &other == this) return *this;
    const auto& source = static_cast<const FbxPatch&>(other);
    Reset();
    mSurfaceMode = source.mSurfaceMode;
    mUStep = source.mUStep;
    mVStep = source.mVStep;
    mUClosed = source.mUClosed;
    mVClosed = source.mVClosed;
    mUCappedFirst = source.mUCappedFirst;
    mUCappedSecond = source.mUCappedSecond;
    mVCappedFirst = source.mVCappedFirst;
    mVCappedSecond = source.mVCappedSecond;
    InitControlPoints(source.mUCount, static_cast<EType>(source.mUType), source.mVCount,
                      static_cast<EType>(source.mVType));
    FbxGeometry::Copy(other);
    return *this;
}

bool FbxPatch::WriteContent(FbxStream* stream) const
{
    if (stream == nullptr) return false;
    const uint8_t flags[6] = {mUClosed, mVClosed, mUCappedFirst, mUCappedSecond, mVCappedFirst, mVCappedSecond};
    if (!PatchWriteField(stream, mUType) || !PatchWriteField(stream, mVType) || !PatchWriteField(stream, mUCount)
        || !PatchWriteField(stream, mVCount) || !PatchWriteField(stream, mUStep) || !PatchWriteField(stream, mVStep))
        return false;
    for (uint8_t flag : flags) {
        if (!PatchWriteField(stream, flag)) return false;
    }
    if (!PatchWriteField(stream, mSurfaceMode)) return false;
    return FbxGeometry::WriteContent(stream);
}

bool FbxPatch::ReadContent(FbxStream* stream)
{
    if (stream == nullptr) return false;
    int32_t uType = 0, vType = 0, uCount = 0, vCount = 0;
    if (!PatchReadField(stream, uType) || !PatchReadField(stream, vType) || !PatchReadField(stream, uCount)
        || !PatchReadField(stream, vCount) || !PatchReadField(stream, mUStep) || !PatchReadField(stream, mVStep))
        return false;
    if (!PatchReadFlag(stream, mUClosed) || !PatchReadFlag(stream, mVClosed) || !PatchReadFlag(stream, mUCappedFirst)
        || !PatchReadFlag(stream, mUCappedSecond) || !PatchReadFlag(stream, mVCappedFirst)
        || !PatchReadFlag(stream, mVCappedSecond) || !PatchReadField(stream, mSurfaceMode))
        return false;
    // Counts from a stream are refused before they size anything when no grid can hold them.
    if (!InitControlPoints(uCount, static_cast<EType>(uType), vCount, static_cast<EType>(vType))) return false;
    return FbxGeometry::ReadContent(stream);
}

} // namespace Tessarine::fbx
