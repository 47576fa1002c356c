/*
 * Gives a geometry its deformers, blend-shape targets, weighted maps and optional pivot, and
 * handles the renaming of shapes around a file write. Deformers are sources of the root property,
 * so every lookup walks connections; shape calls go from a typed blend-shape index to a channel
 * and then to a target. A global shape index runs through all targets in that same order, and the
 * pivot, legacy animation and naming code rely on it. PrepareShapeNamesForWriting records names by
 * global index and RestoreShapeNamesAfterWriting reads them back, so the two must be called as a
 * pair with the same stack name.
 */
#include "sdk/fbx/geometry/FbxGeometry.h"

#include <cstdio>
#include <cstring>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxGeometry, Geometry);

namespace {

// Ending of the property names that carry shape animation; EnsureShapeSuffix and
// MakeShapePropertyName both use it, so their results stay comparable.
constexpr const char* kShapeSuffix = " (Shape)";

void GeometryClearStatus(FbxErrorState* status)
{
    if (status != nullptr) status->Clear();
}

void GeometrySetStatus(FbxErrorState* status, int32_t code)
{
    if (status != nullptr) status->SetCode(code);
}

// Stores text at index i of a name array: replaces the text when the array reaches i, else appends.
void GeometryRecordName(FbxDynArray<FbxText*>& names, int32_t index, const char* text)
{
    if (index < names.GetCount()) {
        // A slot can exist and hold null after a failed allocation. It is filled now if possible;
        // if not it stays null, and RestoreShapeNamesAfterWriting tests for that before reading.
        if (names[index] != nullptr) {
            *names[index] = text;
            return;
        }
        void* block = MemAllocate(sizeof(FbxText));
        if (block != nullptr) names[index] = ::new (block) FbxText(text);
        return;
    }
    names.AddNew(text);
}

// The animation stack of a scene with that name, or null.
FbxObject* GeometryFindStack(FbxObject* sceneObject, const char* stackName)
{
    FbxScene* scene = FbxDeformCast<FbxScene>(sceneObject);
    if (scene == nullptr || stackName == nullptr) return nullptr;
    const int32_t count = scene->GetAnimStackCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* stack = scene->GetAnimStack(i);
        // The comparison is exact and case-sensitive, and the first stack with the name wins.
        if (stack != nullptr && std::strcmp(stack->GetName(), stackName) == 0) return stack;
    }
    return nullptr;
}

} // namespace

FbxGeometry::FbxGeometry(FbxManager* manager, const char* name) : FbxGeometryBase(manager, name) {}

FbxGeometry::~FbxGeometry()
{
    ClearShapeNameRecords();
    // The pivot was built by placement new in a MemAllocate block, so it is destroyed and released
    // in two steps, not with delete. Teardown frees it the same way and nulls the pointer, so
    // whichever runs second finds nothing to free.
    if (mPivot != nullptr) {
        std::destroy_at(mPivot);
        MemRelease(mPivot);
        mPivot = nullptr;
    }
}

// ---- object operations ----

FbxObject& FbxGeometry::Copy(const FbxObject& other)
{
    // The class test must come before the static_cast below. Copying from itself or from another
    // class leaves this geometry unchanged.
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxGeometry& source = static_cast<const FbxGeometry&>(other);
    FbxGeometryBase::Copy(other);
    CopyPivot(source);
    // Clone sets this flag on the new object while it copies, because it clones the deformers
    // itself. A plain Copy finds it clear and replaces the deformers here.
    if (!GetObjectFlags(FlagGeometry)) CopyDeformers(source);
    return *this;
}

FbxObject* FbxGeometry::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    // Only type 0 makes a deep copy with its own deformers; other types are left to the base
    // class.
    if (cloneType != 0) return FbxGeometryBase::Clone(cloneType, container, cloneSet);
    if (GetManager() == nullptr) return nullptr;
    FbxGeometry* clone =
            FbxDeformCast<FbxGeometry>(GetManager()->CreateObject(GetClassId(), GetName(), container, nullptr));
    if (clone == nullptr) return nullptr;
    // Without the flag, Copy would also clone the deformers, outside the container and the clone
    // set, and the clone would end up with each of them twice. It is cleared right after, so that
    // later copies into the clone take deformers again.
    clone->SetObjectFlags(FlagGeometry, true);
    clone->Copy(*this);
    clone->SetObjectFlags(FlagGeometry, false);
    const int32_t count = GetDeformerCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxDeformer* deformer = GetDeformerAt(i);
        if (deformer == nullptr) continue;
        // Container and clone set are passed on, so the deformer's copy is made in the same
        // context as the geometry's. A deformer that fails to clone is skipped and the geometry is
        // still returned.
        FbxDeformer* copy = FbxDeformCast<FbxDeformer>(deformer->Clone(0, container, cloneSet));
        if (copy == nullptr) continue;
        clone->AttachDeformer(copy);
        FbxDeformRecordClone(cloneSet, deformer, copy);
    }
    return clone;
}

void FbxGeometry::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometryBase::ConstructProperties(cloneSource);
    // The pointer is only nulled, not released, so this must run before a pivot is set.
    mPivot = nullptr;
}

void FbxGeometry::Teardown(bool recursive)
{
    if (mPivot != nullptr) {
        std::destroy_at(mPivot);
        MemRelease(mPivot);
        mPivot = nullptr;
    }
    FbxGeometryBase::Teardown(recursive);
}

void FbxGeometry::SetDocument(FbxObject* document)
{
    FbxObject* current = GetDocument();
    if (document == current) return;
    // A direct move from one document to another is ignored. The document can be set when there is
    // none, or cleared to null, so a move takes two calls.
    if (document != nullptr && current != nullptr) return;
    FbxGeometryBase::SetDocument(document);
}

// ConvertLegacyShapeAnimation and PrepareShapeNamesForWriting compare this answer with Mesh to
// choose their behaviour.
int32_t FbxGeometry::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Unknown); }

void FbxGeometry::CopyPivot(const FbxGeometry& other)
{
    FbxAffineMatrix pivot;
    other.PivotMatrix(pivot);
    // An existing pivot is overwritten even by an identity, or the old transform would survive the
    // copy. Without one, a matrix is allocated only if the source's pivot differs from identity by
    // more than the tolerance, since no pivot already means identity.
    if (mPivot != nullptr) {
        *mPivot = pivot;
        return;
    }
    if (!pivot.IsIdentity(1e-6)) SetPivot(pivot);
}

void FbxGeometry::CopyDeformers(const FbxGeometry& other)
{
    if (&other == this) return;
    // Index 0 is taken each time because disconnecting a source moves the later ones down. The
    // break on null keeps the loop from spinning on an entry that cannot be disconnected.
    while (GetDeformerCount() > 0) {
        FbxDeformer* deformer = GetDeformerAt(0);
        if (deformer == nullptr) break;
        RootProperty().DisconnectSrcObject(deformer);
        // A deformer that another geometry still uses (the other one, for instance) is let go, not destroyed.
        if (FbxDeformDstAt(*deformer, FbxGeometry::StaticClassId(), 0) == nullptr) deformer->Destroy(false);
    }
    const int32_t count = other.GetDeformerCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxDeformer* deformer = other.GetDeformerAt(i);
        if (deformer == nullptr) continue;
        // The source's deformers are cloned, not shared, so editing one geometry's skin or blend
        // shapes leaves the other's alone.
        if (FbxDeformer* copy = FbxDeformCast<FbxDeformer>(deformer->Clone(0, nullptr, nullptr))) {
            RootProperty().ConnectSrcObject(copy);
        }
    }
}

// ---- deformers ----

int32_t FbxGeometry::AttachDeformer(FbxDeformer* deformer)
{
    if (deformer == nullptr) return -1;
    // The count is read before connecting because it is the index the new deformer will take: with
    // two deformers attached, the third gets index 2. A refused connection gives -1.
    const int32_t index = GetDeformerCount();
    return RootProperty().ConnectSrcObject(deformer) ? index : -1;
}

FbxDeformer* FbxGeometry::RemoveDeformer(int32_t index, FbxErrorState* status)
{
    FbxDeformer* deformer = GetDeformerAt(index, status);
    if (deformer == nullptr) return nullptr;
    // The deformer is only disconnected, never destroyed, so the caller receives a live object and
    // decides what becomes of it.
    RootProperty().DisconnectSrcObject(deformer);
    return deformer;
}

int32_t FbxGeometry::GetDeformerCount() const { return FbxDeformSrcCount(*this, FbxDeformer::StaticClassId()); }

int32_t FbxGeometry::GetDeformerCount(int32_t type) const
{
    // eUnknown means every type here, as in GetDeformer, so a count and the lookups made with the
    // same type agree.
    if (type == eUnknown) return GetDeformerCount();
    int32_t matching = 0;
    const int32_t count = GetDeformerCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxDeformer* deformer = GetDeformerAt(i);
        if (deformer != nullptr && deformer->GetDeformerType() == type) ++matching;
    }
    return matching;
}

FbxDeformer* FbxGeometry::GetDeformerAt(int32_t index, FbxErrorState* status) const
{
    FbxDeformer* deformer = nullptr;
    if (index >= 0 && index < GetDeformerCount()) {
        deformer = FbxDeformCast<FbxDeformer>(FbxDeformSrcAt(*this, FbxDeformer::StaticClassId(), index));
    }
    // An index out of range and a source that fails the cast end alike: null with IndexOutOfRange.
    // On success the status is cleared, so an old error does not linger.
    if (deformer == nullptr) {
        GeometrySetStatus(status, FbxErrorState::IndexOutOfRange);
        return nullptr;
    }
    GeometryClearStatus(status);
    return deformer;
}

FbxDeformer* FbxGeometry::GetDeformer(int32_t index, int32_t type, FbxErrorState* status) const
{
    if (type == eUnknown) return GetDeformerAt(index, status);
    int32_t typed = 0;
    // The index counts only deformers of the type. With skin, blend shape, skin attached, index 1
    // of eSkin passes the first skin (typed becomes 1), skips the blend shape and returns the
    // third deformer. A negative index never enters the loop and ends in the error below.
    for (int32_t i = 0; index >= 0 && i < GetDeformerCount(); ++i) {
        FbxDeformer* deformer = GetDeformerAt(i);
        if (deformer == nullptr || deformer->GetDeformerType() != type) continue;
        if (typed == index) {
            GeometryClearStatus(status);
            return deformer;
        }
        ++typed;
    }
    if (status != nullptr) status->SetError(FbxErrorState::UnknownError, "Cannot retrieve deformer");
    return nullptr;
}

// ---- blend shapes ----

namespace {

// The channel of a blend-shape index (typed index, type 2) and a channel index; null when either is out of range.
FbxBlendShapeChannel* GeometryChannel(const FbxGeometry& geometry, int32_t blendShapeIndex, int32_t channelIndex)
{
    // Both indexes are tested before use, so callers can pass theirs unchecked and need only test
    // the result for null.
    if (blendShapeIndex < 0 || blendShapeIndex >= geometry.GetDeformerCount(FbxDeformer::eBlendShape)) return nullptr;
    FbxBlendShape* blendShape =
            FbxDeformCast<FbxBlendShape>(geometry.GetDeformer(blendShapeIndex, FbxDeformer::eBlendShape));
    if (blendShape == nullptr || channelIndex < 0 || channelIndex >= blendShape->GetBlendShapeChannelCount()) {
        return nullptr;
    }
    return blendShape->GetBlendShapeChannel(channelIndex);
}

} // namespace

bool FbxGeometry::AddShape(int32_t blendShapeIndex, int32_t channelIndex, FbxShape* shape, double fullWeight,
                           FbxErrorState* status)
{
    if (shape == nullptr) {
        GeometrySetStatus(status, FbxErrorState::InvalidParameter);
        return false;
    }
    FbxBlendShapeChannel* channel = GeometryChannel(*this, blendShapeIndex, channelIndex);
    if (channel == nullptr) {
        GeometrySetStatus(status, FbxErrorState::IndexOutOfRange);
        return false;
    }
    // The status is cleared before the channel takes the shape, so a refusal by AddTargetShape
    // shows only in the returned false.
    GeometryClearStatus(status);
    return channel->AddTargetShape(shape, fullWeight);
}

void FbxGeometry::ClearShape()
{
    // Going backwards keeps the remaining indexes valid, as each disconnection shifts only the
    // entries after it. The blend shapes are detached but not destroyed, and other deformers stay
    // attached.
    for (int32_t i = GetDeformerCount() - 1; i >= 0; --i) {
        FbxDeformer* deformer = GetDeformerAt(i);
        if (deformer != nullptr && deformer->GetDeformerType() == eBlendShape) {
            RootProperty().DisconnectSrcObject(deformer);
        }
    }
}

int32_t FbxGeometry::GetShapeCount() const
{
    int32_t total = 0;
    const int32_t blendShapes = GetDeformerCount(eBlendShape);
    // The order of blend shapes and channels must match GetShapeAtGlobalIndex, since callers loop
    // from 0 to this total and look each shape up there.
    for (int32_t b = 0; b < blendShapes; ++b) {
        const FbxBlendShape* blendShape = FbxDeformCast<FbxBlendShape>(GetDeformer(b, eBlendShape));
        if (blendShape == nullptr) continue;
        const int32_t channels = blendShape->GetBlendShapeChannelCount();
        for (int32_t c = 0; c < channels; ++c) {
            if (const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c)) {
                total += channel->TargetShapeCount();
            }
        }
    }
    return total;
}

int32_t FbxGeometry::GetShapeCount(int32_t blendShapeIndex, int32_t channelIndex, FbxErrorState* status) const
{
    const FbxBlendShapeChannel* channel = GeometryChannel(*this, blendShapeIndex, channelIndex);
    if (channel == nullptr) {
        // -1 marks a bad index, so that 0 can mean a channel without targets.
        GeometrySetStatus(status, FbxErrorState::IndexOutOfRange);
        return -1;
    }
    GeometryClearStatus(status);
    return channel->TargetShapeCount();
}

FbxShape* FbxGeometry::GetShape(int32_t blendShapeIndex, int32_t channelIndex, int32_t shapeIndex,
                                FbxErrorState* status)
{
    FbxBlendShapeChannel* channel = GeometryChannel(*this, blendShapeIndex, channelIndex);
    FbxShape* shape = channel != nullptr ? channel->GetTargetShape(shapeIndex) : nullptr;
    if (shape == nullptr) {
        GeometrySetStatus(status, FbxErrorState::IndexOutOfRange);
        return nullptr;
    }
    GeometryClearStatus(status);
    return shape;
}

const FbxShape* FbxGeometry::GetShape(int32_t blendShapeIndex, int32_t channelIndex, int32_t shapeIndex,
                                      FbxErrorState* status) const
{
    // The cast is harmless to the object: the other overload only searches and writes nothing but
    // the status.
    return const_cast<FbxGeometry*>(this)->GetShape(blendShapeIndex, channelIndex, shapeIndex, status);
}

FbxAnimCurve* FbxGeometry::GetShapeChannel(int32_t blendShapeIndex, int32_t channelIndex, FbxAnimLayer* layer,
                                           bool create, FbxErrorState* status)
{
    if (layer == nullptr) {
        GeometrySetStatus(status, FbxErrorState::UnknownError);
        return nullptr;
    }
    FbxBlendShapeChannel* channel = GeometryChannel(*this, blendShapeIndex, channelIndex);
    if (channel == nullptr) {
        GeometrySetStatus(status, FbxErrorState::IndexOutOfRange);
        return nullptr;
    }
    // Cleared before the curve is looked up, so null with a clear status means that the indexes
    // were good but no curve was found or made.
    GeometryClearStatus(status);
    // The curve of the "DeformPercent" curve node in the layer (curve node and curve made when asked).
    return FbxDeformCast<FbxAnimCurve>(
            channel->DeformPercent.GetCurve(layer, channel->DeformPercent.GetNameChars(), nullptr, create));
}

bool FbxGeometry::SetShapeDeformPercent(int32_t blendShapeIndex, int32_t channelIndex, double percent)
{
    FbxBlendShapeChannel* channel = GeometryChannel(*this, blendShapeIndex, channelIndex);
    // False means only that the channel does not exist; the result of setting the value is not
    // reported.
    if (channel == nullptr) return false;
    SetChannelDeformPercent(channel, percent);
    return true;
}

double FbxGeometry::GetShapeDeformPercent(int32_t blendShapeIndex, int32_t channelIndex) const
{
    return GetChannelDeformPercent(GeometryChannel(*this, blendShapeIndex, channelIndex));
}

void FbxGeometry::SetChannelDeformPercent(FbxBlendShapeChannel* channel, double percent)
{
    if (channel != nullptr) channel->DeformPercent.Set(percent, true);
}

double FbxGeometry::GetChannelDeformPercent(const FbxBlendShapeChannel* channel)
{
    double percent = 0.0;
    // A missing channel and an unreadable value both give 0.0, so the result alone does not tell
    // them from a channel at rest.
    if (channel == nullptr || !channel->DeformPercent.Get(percent)) return 0.0;
    return percent;
}

FbxShape* FbxGeometry::GetShapeAtGlobalIndex(int32_t index) const
{
    if (index < 0) return nullptr;
    const int32_t blendShapes = GetDeformerCount(eBlendShape);
    for (int32_t b = 0; b < blendShapes; ++b) {
        FbxBlendShape* blendShape = FbxDeformCast<FbxBlendShape>(GetDeformer(b, eBlendShape));
        if (blendShape == nullptr) continue;
        const int32_t channels = blendShape->GetBlendShapeChannelCount();
        for (int32_t c = 0; c < channels; ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (channel == nullptr) continue;
            const int32_t targets = channel->TargetShapeCount();
            if (index < targets) return channel->GetTargetShape(index);
            // What is left of the index is relative to the next channel. With channels of 2, 3 and
            // 1 targets, index 4 becomes 2 after the first channel, and 2 < 3 picks the third
            // target of the second.
            index -= targets;
        }
    }
    return nullptr;
}

// ---- weighted maps ----

FbxGeometryWeightedMap* FbxGeometry::GetSourceGeometryWeightedMap() const
{
    // Only the first source map is used, while on the destination side there can be several,
    // reached by index.
    return FbxDeformCast<FbxGeometryWeightedMap>(FbxDeformSrcAt(*this, FbxGeometryWeightedMap::StaticClassId(), 0));
}

int32_t FbxGeometry::GetDestinationGeometryWeightedMapCount() const
{
    return RootProperty().GetDstObjectCountMatching(
            FbxObjectQuery::ObjectType(FbxGeometryWeightedMap::StaticClassId()));
}

FbxGeometryWeightedMap* FbxGeometry::GetDestinationGeometryWeightedMap(int32_t index) const
{
    return FbxDeformCast<FbxGeometryWeightedMap>(FbxDeformDstAt(*this, FbxGeometryWeightedMap::StaticClassId(), index));
}

// ---- pivot ----

FbxAffineMatrix& FbxGeometry::PivotMatrix(FbxAffineMatrix& out) const
{
    if (mPivot != nullptr) {
        out = *mPivot;
    } else {
        // A null mPivot stands for identity, so callers get a usable matrix either way.
        out.SetIdentity();
    }
    return out;
}

void FbxGeometry::SetPivot(const FbxAffineMatrix& pivot)
{
    if (mPivot == nullptr) {
        void* block = MemAllocate(sizeof(FbxAffineMatrix));
        // When memory runs out the geometry stays without a pivot and the caller is not told.
        if (block == nullptr) return;
        mPivot = ::new (block) FbxAffineMatrix();
    }
    *mPivot = pivot;
}

void FbxGeometry::ApplyPivot()
{
    if (mPivot == nullptr) return;
    // The pivot stays set after it is applied, so another call transforms the points again.
    const FbxAffineMatrix pivot = *mPivot;
    const int32_t count = GetControlPointsCount();
    FbxVec4d* points = GetControlPoints();
    for (int32_t i = 0; points != nullptr && i < count; ++i) points[i] = pivot.TransformPoint(points[i]);

    const int32_t shapes = GetShapeCount();
    for (int32_t s = 0; s < shapes; ++s) {
        FbxShape* shape = GetShapeAtGlobalIndex(s);
        // Only shapes with as many control points as the geometry are moved along with it; others,
        // and null entries, are left as they are.
        if (shape == nullptr || shape->GetControlPointsCount() != count) continue;
        FbxVec4d* shapePoints = shape->GetControlPoints();
        for (int32_t i = 0; shapePoints != nullptr && i < count; ++i) {
            shapePoints[i] = pivot.TransformPoint(shapePoints[i]);
        }
    }

    FbxLayerChannelArray* direct = nullptr;
    // The points are already transformed by now; a geometry without a normal array simply ends
    // here.
    if (!NormalDirectArray(&direct)) return;
    FbxAffineMatrix rotation;
    // Normals are directions, so they take only the pivot's rotation. Its translation would shift
    // them and its scaling would change their length.
    rotation.SetRotationEuler(pivot.GetRotationEuler());
    // The count is read before the lock: a locked array does not answer it.
    const int32_t normalCount = direct->GetCount();
    void* data = direct->LockData(kFbxLockReadWrite, kFbxDouble4Type);
    if (data == nullptr) return;
    FbxVec4d* values = static_cast<FbxVec4d*>(data);
    for (int32_t i = 0; i < normalCount; ++i) values[i] = rotation.TransformPoint(values[i]);
    direct->UnlockData(&data, kFbxDouble4Type);
}

// ---- shape naming ----

FbxText FbxGeometry::MakeShapePropertyName(int32_t index)
{
    if (index < 0) return FbxText();
    char name[48];
    // Numbers start at 1 and have at least two digits: index 0 gives "Shape 01 (Shape)" and index
    // 11 gives "Shape 12 (Shape)".
    std::snprintf(name, sizeof(name), "Shape %02d%s", index + 1, kShapeSuffix);
    return FbxText(name);
}

FbxText FbxGeometry::EnsureShapeSuffix(const char* name)
{
    FbxText result(name != nullptr ? name : "");
    const size_t length = std::strlen(result.GetChars());
    const size_t suffix = std::strlen(kShapeSuffix);
    // The length test comes first, or the pointer would start before a text shorter than the
    // suffix. "Smile" becomes "Smile (Shape)", and passing that result in again returns it
    // unchanged.
    if (length >= suffix && std::strcmp(result.GetChars() + length - suffix, kShapeSuffix) == 0) return result;
    result += kShapeSuffix;
    return result;
}

void FbxGeometry::AddShapeProperty(const char* name)
{
    // An existing property is left alone, so its value and animation survive a repeated call.
    if (name == nullptr || FindProperty(name, true).IsValid()) return;
    FbxObjectProperty property =
            FbxObjectProperty::Create(this, FbxDataTypeHandle(FbxDataTypeIndex::Number), name, "", true);
    if (!property.IsValid()) return;
    property.ModifyFlag(kFbxPropertyAnimatableFlag, true);
    property.SetDouble(0.0);
}

void FbxGeometry::ClearShapeNameRecords()
{
    // The arrays hold pointers to texts they own, so the texts are deleted along with the entries.
    mShapePreviousNames.DeleteAll();
    mShapeFileNames.DeleteAll();
    mShapePropertyNames.DeleteAll();
}

void FbxGeometry::ConvertLegacyShapeAnimation(FbxAnimLayer* layer)
{
    if (GetNode(0) == nullptr) return;
    // Meshes keep their shape animation as it is; only other geometries that are attached to a
    // node are converted.
    if (GetAttributeType() == static_cast<int32_t>(FbxAttributeType::Mesh)) return;
    const int32_t shapes = GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        const FbxShape* shape = GetShapeAtGlobalIndex(i);
        const char* name = shape != nullptr ? shape->GetName() : "";
        FbxObjectProperty legacy = FindProperty(name, true);
        auto* target = FbxDeformCast<FbxAnimCurveNode>(legacy.IsValid() ? legacy.GetCurveNodeInLayer(layer) : nullptr);
        if (target == nullptr) continue;
        // For a first shape called "Smile", the target is the node of property "Smile"; the source
        // is sought under "Smile (Shape)", then under "Shape 01 (Shape)".
        FbxObjectProperty named = FindProperty(EnsureShapeSuffix(name).GetChars(), true);
        if (!named.IsValid()) named = FindProperty(MakeShapePropertyName(i).GetChars(), true);
        // A shape whose name already ends in the suffix finds the same property twice, and then
        // there is nothing to move.
        if (!named.IsValid() || named == legacy) continue;
        auto* source = FbxDeformCast<FbxAnimCurveNode>(named.GetCurveNodeInLayer(layer));
        // With one node as both source and target, each curve would be reconnected where it was
        // just removed, the loop below would not end, and the node would then be destroyed.
        if (source == nullptr || source == target) continue;
        // The animation read under the shape's file name joins the curve node of the property named after the
        // shape; the curves move channel by channel, and the emptied curve node goes.
        const uint32_t channels = source->GetChannelsCount();
        // Curves are paired by channel number, so they move only between nodes with equal channel
        // counts.
        if (channels == target->GetChannelsCount()) {
            for (uint32_t c = 0; c < channels; ++c) {
                const auto channel = static_cast<int32_t>(c);
                // Disconnecting a curve is what lets the next GetCurve call return another one, so
                // it must happen before the loop comes round.
                while (FbxAnimCurve* curve = source->GetCurve(channel)) {
                    source->DisconnectFromChannel(curve, channel);
                    target->ConnectToChannel(curve, channel);
                }
            }
        }
        source->Destroy();
    }
}

namespace {

// The property a shape's animation lives on: the geometry property named after the shape, else the
// "DeformPercent" of the shape's channel; invalid when neither exists.
FbxObjectProperty GeometryShapeProperty(const FbxGeometry& geometry, const FbxShape& shape)
{
    // The lookup uses the shape's current name, so callers fetch the property before they rename
    // the shape.
    FbxObjectProperty property = geometry.FindProperty(shape.GetName(), true);
    if (property.IsValid()) return property;
    if (const FbxBlendShapeChannel* channel = shape.GetBlendShapeChannel()) return channel->DeformPercent;
    return FbxObjectProperty();
}

} // namespace

void FbxGeometry::PrepareShapeNamesForWriting(const char* stackName)
{
    const FbxNode* node = GetNode(0);
    if (node == nullptr || stackName == nullptr || *stackName == '\0') return;
    FbxObject* stack = GeometryFindStack(node->GetScene(), stackName);
    // A stack that is not found leaves the layer null. The shapes are then still renamed and
    // recorded, and only the curve nodes are passed over.
    FbxObject* layer = stack != nullptr ? stack->GetConnectedObjectOfClass(0) : nullptr;
    const bool isMesh = GetAttributeType() == static_cast<int32_t>(FbxAttributeType::Mesh);
    const int32_t shapes = GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        FbxShape* shape = GetShapeAtGlobalIndex(i);
        if (shape == nullptr) continue;
        // This is a copy, because SetName below replaces the shape's own text while the old name
        // is still needed for the curve node.
        const FbxText name = shape->GetNameText();
        FbxObjectProperty property = GeometryShapeProperty(*this, *shape);
        if (!property.IsValid()) continue;
        FbxText fileName;
        FbxText propertyName;
        // A mesh shape "Smile" keeps its name in the file and pairs with "Smile (Shape)". On other
        // geometries the third shape is written as "Shape 03" and pairs with "Shape 03 (Shape)",
        // whatever it was called.
        if (isMesh) {
            fileName = name;
            propertyName = EnsureShapeSuffix(name.GetChars());
        } else {
            char text[32];
            std::snprintf(text, sizeof(text), "Shape %02d", i + 1);
            fileName = text;
            propertyName = MakeShapePropertyName(i);
        }
        // The three arrays run in parallel, and a later write replaces the texts of an earlier one
        // instead of adding to them.
        GeometryRecordName(mShapePreviousNames, i, name.GetChars());
        GeometryRecordName(mShapeFileNames, i, fileName.GetChars());
        GeometryRecordName(mShapePropertyNames, i, propertyName.GetChars());
        shape->SetName(fileName.GetChars());
        if (layer == nullptr) continue;
        // The curve node takes the shape's name while the file is written (given back after it).
        if (FbxObject* curveNode = property.GetCurveNodeInLayer(layer)) curveNode->SetName(name.GetChars());
    }
}

void FbxGeometry::RestoreShapeNamesAfterWriting(const char* stackName)
{
    const FbxNode* node = GetNode(0);
    if (node == nullptr || stackName == nullptr || *stackName == '\0') return;
    FbxObject* stack = GeometryFindStack(node->GetScene(), stackName);
    FbxObject* layer = stack != nullptr ? stack->GetConnectedObjectOfClass(0) : nullptr;
    const int32_t shapes = GetShapeCount();
    for (int32_t i = 0; i < shapes; ++i) {
        // Names are recorded by global index, so shapes must not be added, removed or reordered
        // between the two calls. The loop stops at the first index without a full record, which
        // also covers a call with nothing prepared.
        if (i >= mShapePreviousNames.GetCount() || i >= mShapeFileNames.GetCount()
            || i >= mShapePropertyNames.GetCount()) {
            break;
        }
        FbxShape* shape = GetShapeAtGlobalIndex(i);
        if (shape == nullptr) continue;
        FbxObjectProperty property = GeometryShapeProperty(*this, *shape);
        if (!property.IsValid()) continue;
        // Every renamed shape gets its name back, animated or not: a write must not rename the scene's shapes.
        FbxObject* curveNode = layer != nullptr ? property.GetCurveNodeInLayer(layer) : nullptr;
        if (mShapePreviousNames[i] != nullptr) shape->SetName(mShapePreviousNames[i]->GetChars());
        // The curve node receives the recorded property name, such as "Smile (Shape)", and not the
        // shape's own name.
        if (curveNode != nullptr && mShapePropertyNames[i] != nullptr) {
            curveNode->SetName(mShapePropertyNames[i]->GetChars());
        }
    }
}

} // namespace Tessarine::fbx
