/*
 * Implements a blend shape deformer and its channels on top of object connections. A blend shape
 * has its channels as sources of its root property, and a channel has its target shapes the same
 * way, so counts and lookups query the connections instead of a stored list. Only the full weights
 * are kept in an array of their own, matched to the target shapes by index. Code that adds or
 * removes a target therefore has to change both. Removing and clearing only disconnect objects;
 * nothing here destroys them.
 */
#include "sdk/fbx/geometry/FbxBlendShape.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxBlendShape, BlendShape);
FBX_IMPLEMENT_CLASS(FbxBlendShapeChannel, BlendShapeChannel);

// ---- blend shape ----

FbxBlendShape::FbxBlendShape(FbxManager* manager, const char* name) : FbxDeformer(manager, name) {}

// Makes a deep copy: each source channel is copied into a new channel, which copies its shapes in
// turn. The self test must come first, because clearing the channels would otherwise empty the
// source. An object of another class leaves this one unchanged.
FbxObject& FbxBlendShape::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxBlendShape& source = static_cast<const FbxBlendShape&>(other);
    ClearChannels();
    FbxDeformer::Copy(other);
    const int32_t count = source.GetBlendShapeChannelCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxBlendShapeChannel* channel = source.GetBlendShapeChannel(i);
        if (channel == nullptr) continue;
        FbxBlendShapeChannel* copy = FbxBlendShapeChannel::Create(GetManager(), "");
        if (copy == nullptr) continue;
        copy->Copy(*channel);
        AddBlendShapeChannel(copy);
    }
    return *this;
}

// Only clone type 0 is handled here, as a deep clone; other types go to the base class.
FbxObject* FbxBlendShape::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    if (cloneType != 0) return FbxDeformer::Clone(cloneType, container, cloneSet);
    if (GetManager() == nullptr) return nullptr;
    FbxBlendShape* clone =
            FbxDeformCast<FbxBlendShape>(GetManager()->CreateObject(GetClassId(), GetName(), container, nullptr));
    if (clone == nullptr) return nullptr;
    clone->ClearChannels();
    // The qualified call bypasses this class's own Copy, which would create a set of channels in
    // addition to those cloned below. Cloning them in the loop also passes container and cloneSet
    // down to every channel.
    clone->FbxObject::Copy(*this);
    const int32_t count = GetBlendShapeChannelCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxBlendShapeChannel* channel = GetBlendShapeChannel(i);
        if (channel == nullptr) continue;
        FbxBlendShapeChannel* copy = FbxDeformCast<FbxBlendShapeChannel>(channel->Clone(0, container, cloneSet));
        if (copy == nullptr) continue;
        clone->AddBlendShapeChannel(copy);
        FbxDeformRecordClone(cloneSet, channel, copy);
    }
    return clone;
}

void FbxBlendShape::GetTypeFlags(FbxStringList& out) const { out.Add("Deformer"); }

int32_t FbxBlendShape::GetDeformerType() const { return eBlendShape; }

bool FbxBlendShape::SetGeometry(FbxGeometry* geometry)
{
    return FbxDeformSetOnlyDestination(*this, FbxGeometry::StaticClassId(), geometry);
}

FbxGeometry* FbxBlendShape::GetGeometry() const
{
    return FbxDeformCast<FbxGeometry>(FbxDeformDstAt(*this, FbxGeometry::StaticClassId(), 0));
}

bool FbxBlendShape::AddBlendShapeChannel(FbxBlendShapeChannel* channel)
{
    return channel != nullptr && RootProperty().ConnectSrcObject(channel);
}

// Returns the channel, still alive, once it is disconnected. Null means it was null, was not
// connected here, or could not be disconnected.
FbxBlendShapeChannel* FbxBlendShape::RemoveBlendShapeChannel(FbxBlendShapeChannel* channel)
{
    if (channel == nullptr || !RootProperty().IsConnectedSrcObject(channel)) return nullptr;
    return RootProperty().DisconnectSrcObject(channel) ? channel : nullptr;
}

int32_t FbxBlendShape::GetBlendShapeChannelCount() const
{
    return FbxDeformSrcCount(*this, FbxBlendShapeChannel::StaticClassId());
}

FbxBlendShapeChannel* FbxBlendShape::GetBlendShapeChannel(int32_t index)
{
    return FbxDeformCast<FbxBlendShapeChannel>(FbxDeformSrcAt(*this, FbxBlendShapeChannel::StaticClassId(), index));
}

const FbxBlendShapeChannel* FbxBlendShape::GetBlendShapeChannel(int32_t index) const
{
    return FbxDeformCast<FbxBlendShapeChannel>(FbxDeformSrcAt(*this, FbxBlendShapeChannel::StaticClassId(), index));
}

void FbxBlendShape::ClearChannels()
{
    // From the end, so each step finds the next channel at a stable position.
    for (int32_t i = GetBlendShapeChannelCount() - 1; i >= 0; --i) {
        if (FbxBlendShapeChannel* channel = GetBlendShapeChannel(i)) RootProperty().DisconnectSrcObject(channel);
    }
}

// ---- channel ----

FbxBlendShapeChannel::FbxBlendShapeChannel(FbxManager* manager, const char* name) : FbxSubDeformer(manager, name) {}

FbxBlendShapeChannel::~FbxBlendShapeChannel() { mFullWeights.Free(); }

// Reset comes before the copying, so the targets and weights start empty and AddTargetShape
// refills both in step. The self test protects the source from that Reset.
FbxObject& FbxBlendShapeChannel::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxBlendShapeChannel& source = static_cast<const FbxBlendShapeChannel&>(other);
    Reset();
    FbxSubDeformer::Copy(other);
    DeformPercent.Set(FbxGeometry::GetChannelDeformPercent(&source));
    const int32_t count = source.TargetShapeCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxShape* target = source.GetTargetShape(i);
        if (target == nullptr) continue;
        FbxShape* copy = FbxShape::Create(GetManager(), "");
        if (copy == nullptr) continue;
        // The copy joins this channel only, not the source's.
        copy->SetObjectFlags(FlagGeometry, true);
        copy->Copy(*target);
        // The flag is needed only while the shape copies itself, so it is cleared before the shape
        // is added as a target.
        copy->SetObjectFlags(FlagGeometry, false);
        const double* weights = source.GetTargetShapeFullWeights();
        // The weight array can be shorter than the list of targets, since SetFullWeightsCount
        // changes it alone. With three shapes and the weights 50 and 80, the third copy gets 100.
        const double weight = (weights != nullptr && i < source.mFullWeights.GetCount()) ? weights[i] : 100.0;
        AddTargetShape(copy, weight);
    }
    return *this;
}

// Follows the same plan as the blend shape's Clone, one level down: type 0 clones every target
// shape, and the base Copy is called by name so that this class's Copy does not add shapes too.
FbxObject* FbxBlendShapeChannel::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    if (cloneType != 0) return FbxSubDeformer::Clone(cloneType, container, cloneSet);
    if (GetManager() == nullptr) return nullptr;
    FbxBlendShapeChannel* clone = FbxDeformCast<FbxBlendShapeChannel>(
            GetManager()->CreateObject(GetClassId(), GetName(), container, nullptr));
    if (clone == nullptr) return nullptr;
    clone->Reset();
    clone->FbxObject::Copy(*this);
    const int32_t count = TargetShapeCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxShape* target = GetTargetShape(i);
        if (target == nullptr) continue;
        FbxShape* copy = FbxDeformCast<FbxShape>(target->Clone(0, container, cloneSet));
        if (copy == nullptr) continue;
        // The 100 is a placeholder; the source's weights replace it after the loop.
        clone->AddTargetShape(copy, 100.0);
        FbxDeformRecordClone(cloneSet, target, copy);
    }
    clone->DeformPercent.Set(FbxGeometry::GetChannelDeformPercent(this));
    // Takes over the weight array with its own length. Unlike Copy, three shapes with two weights
    // give a clone that also has two weights, with no 100 filled in.
    if (clone->mFullWeights.Resize(mFullWeights.GetCount())) {
        for (int32_t i = 0; i < mFullWeights.GetCount(); ++i) clone->mFullWeights[i] = mFullWeights[i];
    }
    return clone;
}

void FbxBlendShapeChannel::ConstructProperties(const FbxObject* cloneSource)
{
    FbxSubDeformer::ConstructProperties(cloneSource);
    // Runs after the base class has done its part, because Reset writes to DeformPercent. It
    // checks that the property is valid first.
    Reset();
}

void FbxBlendShapeChannel::InitPropertyValues(bool force)
{
    FbxSubDeformer::InitPropertyValues(force);
    const double zero = 0.0;
    DeformPercent.StaticInit(this, "DeformPercent", FbxDataTypeHandle(FbxDataTypeIndex::Number), &zero, force,
                             kFbxPropertyAnimatableFlag);
}

void FbxBlendShapeChannel::GetTypeFlags(FbxStringList& out) const { out.Add("SubDeformer"); }

int32_t FbxBlendShapeChannel::GetSubDeformerType() const { return eBlendShapeChannel; }

bool FbxBlendShapeChannel::SetBlendShapeDeformer(FbxBlendShape* blendShape)
{
    return FbxDeformSetOnlyDestination(*this, FbxBlendShape::StaticClassId(), blendShape);
}

FbxBlendShape* FbxBlendShapeChannel::GetBlendShapeDeformer() const
{
    return FbxDeformCast<FbxBlendShape>(FbxDeformDstAt(*this, FbxBlendShape::StaticClassId(), 0));
}

// Target i and weight i belong together, so the weight is appended along with the connection. Null
// shapes and repeated ones are refused before anything changes.
bool FbxBlendShapeChannel::AddTargetShape(FbxShape* shape, double fullWeight)
{
    if (shape == nullptr) return false;
    // A shape that is already a target would get a second weight for one target index.
    if (GetTargetShapeIndex(shape) >= 0) return false;
    if (mFullWeights.Add(fullWeight) < 0) return false;
    if (RootProperty().ConnectSrcObject(shape)) return true;
    // The connection failed, so the weight just appended is taken back; otherwise it would be
    // paired with the next shape added.
    mFullWeights.RemoveAt(mFullWeights.GetCount() - 1);
    return false;
}

// The index must be found before disconnecting, as the shape has none afterwards. Dropping the
// weight at that index moves later weights down with their shapes: weights 30, 60, 100 without the
// second shape become 30, 100. A null or unconnected shape gives null.
FbxShape* FbxBlendShapeChannel::RemoveTargetShape(FbxShape* shape)
{
    const int32_t index = GetTargetShapeIndex(shape);
    if (index < 0) return nullptr;
    // There may be fewer weights than shapes, in which case this shape has none to remove.
    if (index < mFullWeights.GetCount()) mFullWeights.RemoveAt(index);
    RootProperty().DisconnectSrcObject(shape);
    return shape;
}

int32_t FbxBlendShapeChannel::TargetShapeCount() const { return FbxDeformSrcCount(*this, FbxShape::StaticClassId()); }

FbxShape* FbxBlendShapeChannel::GetTargetShape(int32_t index)
{
    return FbxDeformCast<FbxShape>(FbxDeformSrcAt(*this, FbxShape::StaticClassId(), index));
}

const FbxShape* FbxBlendShapeChannel::GetTargetShape(int32_t index) const
{
    return FbxDeformCast<FbxShape>(FbxDeformSrcAt(*this, FbxShape::StaticClassId(), index));
}

// Compares pointers, so an equal copy of a target is not found. Each step looks the shape up
// through the connections again.
int32_t FbxBlendShapeChannel::GetTargetShapeIndex(const FbxShape* shape) const
{
    if (shape == nullptr) return -1;
    const int32_t count = TargetShapeCount();
    for (int32_t i = 0; i < count; ++i) {
        if (GetTargetShape(i) == shape) return i;
    }
    return -1;
}

// Hands out the array itself, writable even from a const channel. Fetch the pointer again after
// adding or removing targets, resizing the weights or a Reset, since the storage may move or be
// freed. Read no more entries than there are weights, which can be fewer than the targets.
double* FbxBlendShapeChannel::GetTargetShapeFullWeights() const
{
    return mFullWeights.IsEmpty() ? nullptr : const_cast<double*>(mFullWeights.GetData());
}

// Changes the weights only and leaves the connected shapes alone, so the two counts may differ
// afterwards.
bool FbxBlendShapeChannel::SetFullWeightsCount(int32_t count) { return count >= 0 && mFullWeights.Resize(count); }

// Returns the channel to zero percent with no weights and no targets. The shapes are only
// disconnected.
void FbxBlendShapeChannel::Reset()
{
    if (DeformPercent.IsValid()) DeformPercent.Set(0.0);
    mFullWeights.Free();
    // Counting down means that a disconnected shape does not renumber those still to be visited.
    for (int32_t i = TargetShapeCount() - 1; i >= 0; --i) {
        if (FbxShape* target = GetTargetShape(i)) RootProperty().DisconnectSrcObject(target);
    }
}

} // namespace Tessarine::fbx
