/*
 * Implements the node that sits between animation curves and the property they drive: it keeps one
 * child property per channel under a compound property, and curves connect to those channels as
 * sources. Evaluation asks the first curve of each channel for its value and falls back to the
 * value stored in the channel. With a quaternion interpolation mode set, evaluation goes through a
 * tree of channel nodes instead, which borrows the curves' kernels. That tree is built on demand,
 * synchronised before it is rebuilt or released so that borrowed kernels are detached first, and
 * dropped in the teardown. Curve nodes may also be sources of one another, so look-up, the
 * animation test and the key range descend through them to a bounded depth.
 */
#include "sdk/fbx/animation/FbxAnimCurveNode.h"

#include <cstring>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxAnimCurveNode, AnimCurveNode);

namespace {

// Child curve nodes are followed at most this deep, so that connections looping back end.
constexpr int kCurveNodeMaxDepth = 64;

FbxObjectQuery CurveNodeQuery() { return FbxObjectQuery::ObjectType(FbxAnimCurveNode::StaticClassId()); }
FbxObjectQuery CurveQuery() { return FbxObjectQuery::ObjectType(FbxAnimCurve::StaticClassId()); }

// A matrix channel is named by the hexadecimal digit of its component index, so component 11 is
// channel "B".
const char* const kMatrixChannelNames[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                             "8", "9", "A", "B", "C", "D", "E", "F"};
const char* const kVectorChannelNames[4] = {"X", "Y", "Z", "W"};

bool IsDataType(const FbxObjectProperty& property, FbxDataTypeIndex index)
{
    FbxValueType type;
    property.GetDataType(type);
    return type == FbxDataTypeHandle(index);
}

// Depth-first search that tests the root itself before its children. The root has depth 0, so
// nodes down to depth 64 are still compared, and a loop of connections ends there with null
// instead of recursing without end.
FbxAnimCurveNode* FindChildNodeBounded(FbxAnimCurveNode* root, const char* shortName, int depth)
{
    if (root == nullptr || depth > kCurveNodeMaxDepth) return nullptr;
    if (std::strcmp(FbxAnimCurveNode::ShortTransformName(root->GetName()), shortName) == 0) return root;
    const FbxObjectQuery query = CurveNodeQuery();
    const int32_t count = root->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        // The query lets through only objects of the curve node class, which is what makes the
        // static cast valid here and in the other walks over child nodes.
        auto* child = static_cast<FbxAnimCurveNode*>(root->RootProperty().GetSrcObjectMatching(query, i));
        if (FbxAnimCurveNode* found = FindChildNodeBounded(child, shortName, depth + 1)) return found;
    }
    return nullptr;
}

// One key on the first curve of a channel is enough to count as animated. Further curves on the
// same channel are not looked at, because GetCurve is called with its default index.
bool IsAnimatedBounded(const FbxAnimCurveNode& node, bool recursive, int depth)
{
    // A composite node has no channels of its own, so without recursion there is nothing to test.
    if (!recursive && node.IsComposite()) return false;
    if (recursive && depth < kCurveNodeMaxDepth) {
        const FbxObjectQuery query = CurveNodeQuery();
        const int32_t count = node.RootProperty().GetSrcObjectCountMatching(query);
        for (int32_t i = 0; i < count; ++i) {
            const auto* child =
                    static_cast<const FbxAnimCurveNode*>(node.RootProperty().GetSrcObjectMatching(query, i));
            if (child != nullptr && IsAnimatedBounded(*child, true, depth + 1)) return true;
        }
    }
    const uint32_t channels = node.GetChannelsCount();
    for (uint32_t i = 0; i < channels; ++i) {
        const FbxAnimCurve* curve = node.GetCurve(static_cast<int32_t>(i));
        if (curve != nullptr && curve->KeyGetCount() > 0) return true;
    }
    return false;
}

// Grows the span by the key range of the first curve of each channel, here and in the child nodes.
// The return value tells whether anything was added; when it is false the span is as the caller
// passed it.
bool WidenBounded(const FbxAnimCurveNode& node, FbxTickTimeSpan& span, int depth)
{
    bool widened = false;
    if (depth < kCurveNodeMaxDepth) {
        const FbxObjectQuery query = CurveNodeQuery();
        const int32_t count = node.RootProperty().GetSrcObjectCountMatching(query);
        for (int32_t i = 0; i < count; ++i) {
            const auto* child =
                    static_cast<const FbxAnimCurveNode*>(node.RootProperty().GetSrcObjectMatching(query, i));
            // The walk goes on after a hit, unlike the animation test, because the span has to
            // cover the ranges of the remaining children too.
            if (child != nullptr && WidenBounded(*child, span, depth + 1)) widened = true;
        }
    }
    const uint32_t channels = node.GetChannelsCount();
    for (uint32_t i = 0; i < channels; ++i) {
        const FbxAnimCurve* curve = node.GetCurve(static_cast<int32_t>(i));
        FbxTickTimeSpan interval;
        // GetTimeInterval refuses a curve with fewer than two keys. A node whose only curve has a
        // single key therefore counts as animated but leaves the span alone.
        if (curve == nullptr || !curve->GetTimeInterval(interval)) continue;
        span.UnionAssign(interval, 1);
        widened = true;
    }
    return widened;
}

// Takes all curves of a channel, not just the first one that evaluation uses, in channel order and
// then connection order. A curve connected to two channels is added twice.
void AppendChannelCurves(const FbxAnimCurveNode& node, FbxDynArray<FbxAnimCurve*>& out)
{
    const uint32_t channels = node.GetChannelsCount();
    for (uint32_t c = 0; c < channels; ++c) {
        const int32_t count = node.CountCurves(static_cast<int32_t>(c));
        for (int32_t k = 0; k < count; ++k) {
            if (FbxAnimCurve* curve = node.GetCurve(static_cast<int32_t>(c), k)) out.Add(curve);
        }
    }
}

} // namespace

FbxAnimCurveNode::FbxAnimCurveNode(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

// Only the hints are freed here; the channel tree and its flags are released in Teardown, which
// needs the channels and curves to sort out who owns which kernel.
FbxAnimCurveNode::~FbxAnimCurveNode() { FreeHints(); }

// A source of another class changes nothing. The channel tree, its flags and the hints are working
// data of one node and are not taken from the source.
FbxObject& FbxAnimCurveNode::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& node = static_cast<const FbxAnimCurveNode&>(other);
    mTypedChannelCount = node.mTypedChannelCount;
    Channels.CopyValue(node.Channels);
    mQuaternionInterpolation = node.mQuaternionInterpolation;
    return *this;
}

// The pointers are set to null without releasing what they held, so this must run on a fresh
// object and not on one that already has a tree or hints.
void FbxAnimCurveNode::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mTypedChannelCount = 0;
    mChannelNode = nullptr;
    mTemporaryCurveFlags = nullptr;
    mTemporaryCurveFlagCount = 0;
    mLayout = eLayoutNone;
    mQuaternionInterpolation = 0;
    mHints = nullptr;
    mHintCount = 0;
}

void FbxAnimCurveNode::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    // The channels are the child properties of this compound, so every channel function depends on
    // it having been created first.
    Channels = FbxObjectProperty::Create(this, FbxDataTypeHandle(FbxDataTypeIndex::Compound), "d", "", true);
}

void FbxAnimCurveNode::FreeHints()
{
    MemRelease(mHints);
    mHints = nullptr;
    mHintCount = 0;
}

void FbxAnimCurveNode::Teardown(bool recursive)
{
    // The tree has to go before the base teardown: releasing it looks up the channels and their
    // curves to find the kernels that must outlive it.
    FreeHints();
    ReleaseChannelNode();
    FbxObject::Teardown(recursive);
}

bool FbxAnimCurveNode::ConnectNotify(const FbxConnectEvent& event)
{
    // A changed connection can change the value of whatever is at its other end, so the scene's
    // evaluator is told to drop that property. Without this it could keep answering with a value
    // computed before the connection changed.
    if (event.kind == FbxConnectEvent::Connected || event.kind == FbxConnectEvent::Disconnected) {
        auto* scene = static_cast<FbxScene*>(GetScene());
        FbxObject* evaluator = scene != nullptr ? scene->GetAnimationEvaluator() : nullptr;
        if (evaluator != nullptr && evaluator->Is(FbxAnimEvaluator::StaticClassId())) {
            // The root property stands for this node. When it is the source, the property driven
            // by the node is invalidated; when it is the destination, the source connected to the
            // node is.
            const FbxObjectProperty& root = RootProperty();
            if (event.source == root) static_cast<FbxAnimEvaluator*>(evaluator)->InvalidateProperty(event.destination);
            else if (event.destination == root)
                static_cast<FbxAnimEvaluator*>(evaluator)->InvalidateProperty(event.source);
        }
    }
    return FbxObject::ConnectNotify(event);
}

// ---- creation ----

const char* FbxAnimCurveNode::ShortTransformName(const char* name)
{
    // The three transform properties get one-letter node names, any other name passes through
    // unchanged, and null becomes an empty string so that callers can compare the result directly.
    if (name == nullptr) return "";
    if (std::strcmp(name, "Lcl Translation") == 0) return "T";
    if (std::strcmp(name, "Lcl Rotation") == 0) return "R";
    if (std::strcmp(name, "Lcl Scaling") == 0) return "S";
    return name;
}

// Makes a node in the scene whose channels mirror the property's components and start with its
// current values. A three-component property holding (1, 2, 3) gives channels X = 1, Y = 2, Z = 3.
// Types other than the listed vectors and the matrix get a single channel. Null is returned for a
// null scene, an invalid property or a failed creation; connecting the node to the property is
// left to the caller.
FbxAnimCurveNode* FbxAnimCurveNode::CreateTypedCurveNode(const FbxObjectProperty& property, FbxScene* scene)
{
    if (scene == nullptr || !property.IsValid()) return nullptr;
    const int32_t basicType = property.GetBasicType();
    uint8_t channelCount = 1;
    switch (basicType) {
    case kFbxDouble2Type:
        channelCount = 2;
        break;
    case kFbxDouble3Type:
        channelCount = 3;
        break;
    case kFbxDouble4Type:
        channelCount = 4;
        break;
    case kFbxDouble4x4Type:
        channelCount = 16;
        break;
    default:
        break;
    }
    const char* nodeName = ShortTransformName(property.GetNameChars());
    FbxManager* manager = scene->GetManager();
    if (manager == nullptr) return nullptr;
    auto* node = static_cast<FbxAnimCurveNode*>(manager->CreateObject(StaticClassId(), nodeName, scene, nullptr));
    if (node == nullptr) return nullptr;

    // The layout follows the data type or the short name, so a property named "Lcl Translation"
    // gets the translation layout even when its data type is a different one. The layout later
    // selects the type of the channel tree.
    if (IsDataType(property, FbxDataTypeIndex::LclTranslation) || std::strcmp(nodeName, "T") == 0) {
        node->mLayout = eLayoutTranslation;
    } else if (IsDataType(property, FbxDataTypeIndex::LclRotation) || std::strcmp(nodeName, "R") == 0) {
        node->mLayout = eLayoutRotation;
    } else if (IsDataType(property, FbxDataTypeIndex::LclQuaternion)) {
        node->mLayout = eLayoutQuaternion;
    } else if (IsDataType(property, FbxDataTypeIndex::LclScaling) || std::strcmp(nodeName, "S") == 0) {
        node->mLayout = eLayoutScaling;
    }

    // Marks these channels as the node's own set, which ResetChannels keeps.
    node->mTypedChannelCount = channelCount;
    // A single channel takes the property's data type and full name rather than Number and "X", so
    // its value can be copied over directly without going through doubles.
    if (channelCount == 1) {
        FbxValueType dataType;
        property.GetDataType(dataType);
        FbxObjectProperty channel =
                FbxObjectProperty::CreateChild(node->Channels, dataType, property.GetNameChars(), nullptr, false);
        channel.ModifyFlag(2, true);
        channel.CopyValue(property);
        return node;
    }
    // Sixteen entries cover the largest case, the 4x4 matrix; smaller types fill only the front of
    // the array.
    double components[16] = {};
    property.GetValue(components, basicType);
    for (uint8_t i = 0; i < channelCount; ++i) {
        const char* name = channelCount == 16 ? kMatrixChannelNames[i] : kVectorChannelNames[i];
        FbxObjectProperty channel = FbxObjectProperty::CreateChild(
                node->Channels, FbxDataTypeHandle(FbxDataTypeIndex::Number), name, nullptr, false);
        channel.ModifyFlag(2, true);
        channel.SetDouble(components[i]);
    }
    return node;
}

// Goes by data type alone, unlike the creation above, and resets the layout to none for a type it
// does not list. A channel tree that already exists keeps the layout it was created with.
void FbxAnimCurveNode::SetLayoutFromProperty(const FbxObjectProperty& property)
{
    if (IsDataType(property, FbxDataTypeIndex::LclTranslation)) mLayout = eLayoutTranslation;
    else if (IsDataType(property, FbxDataTypeIndex::LclRotation)) mLayout = eLayoutRotation;
    else if (IsDataType(property, FbxDataTypeIndex::LclQuaternion)) mLayout = eLayoutQuaternion;
    else if (IsDataType(property, FbxDataTypeIndex::LclScaling)) mLayout = eLayoutScaling;
    else mLayout = eLayoutNone;
}

// Modes 0 to 4 are accepted, and a higher one is refused with nothing changed. An existing tree is
// updated at once; a tree built later takes the stored mode if it is a rotation tree. Mode 0 makes
// Evaluate read the curves directly.
bool FbxAnimCurveNode::SetQuaternionInterpolation(uint16_t mode)
{
    if (mode > 4) return false;
    mQuaternionInterpolation = mode;
    if (mChannelNode != nullptr) mChannelNode->SetQuaternionInterpolation(mode);
    return true;
}

bool FbxAnimCurveNode::IsComposite() const
{
    // Composite means that the node only groups others: it has child curve nodes, but neither
    // curves connected to itself nor channels.
    return RootProperty().GetSrcObjectCountMatching(CurveNodeQuery()) > 0
           && RootProperty().GetSrcObjectCountMatching(CurveQuery()) == 0 && GetChannelsCount() == 0;
}

// Removes the channels past the typed ones. With 3 typed channels and 5 present, those at index 3
// and 4 go; a node that was not created from a property has a typed count of 0 and loses all of
// them.
void FbxAnimCurveNode::ResetChannels()
{
    // The channels are collected first and destroyed afterwards, because the walk needs each
    // channel to be alive to reach its sibling.
    std::vector<FbxObjectProperty> added;
    uint32_t index = 0;
    for (FbxObjectProperty channel = Channels.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++index) {
        if (index >= mTypedChannelCount) added.push_back(channel);
    }
    for (FbxObjectProperty& channel : added) channel.Destroy();
}

FbxObjectProperty FbxAnimCurveNode::GetConnectedProperty(int32_t index) const
{
    return RootProperty().GetDstProperty(index);
}

// ---- channels ----

int32_t FbxAnimCurveNode::AddChannel(const char* name, double value)
{
    // Channel names are unique within a node, so a name already present is refused, as are null
    // and empty names. That check must precede GetChannelIndex, which answers 0 for them.
    if (name == nullptr || name[0] == '\0' || GetChannelIndex(name) >= 0) return -1;
    FbxObjectProperty channel =
            FbxObjectProperty::CreateChild(Channels, FbxDataTypeHandle(FbxDataTypeIndex::Number), name, nullptr, false);
    if (!channel.IsValid()) return -1;
    channel.ModifyFlag(2, true);
    channel.SetDouble(value);
    // The new child is the last in the list, so its index is the count less one: a fourth channel
    // gets index 3.
    return static_cast<int32_t>(GetChannelsCount()) - 1;
}

// Walks the sibling list on each call, so loops over channels fetch the count once beforehand.
uint32_t FbxAnimCurveNode::GetChannelsCount() const
{
    uint32_t count = 0;
    for (FbxObjectProperty channel = Channels.GetChild(); channel.IsValid(); channel = channel.GetSibling()) ++count;
    return count;
}

// A negative index or one past the last channel gives an invalid property, which callers test
// instead of checking the range themselves.
FbxObjectProperty FbxAnimCurveNode::GetChannel(int32_t index) const
{
    if (index < 0) return {};
    FbxObjectProperty channel = Channels.GetChild();
    for (int32_t i = 0; i < index && channel.IsValid(); ++i) channel = channel.GetSibling();
    return channel;
}

FbxObjectProperty FbxAnimCurveNode::GetChannel(const char* name) const
{
    // Null selects the first channel, while an empty name selects none. GetChannelIndex differs:
    // it answers 0 for both.
    if (name == nullptr) return GetChannel(0);
    if (name[0] == '\0') return {};
    return Channels.FindChild(name, true);
}

int32_t FbxAnimCurveNode::GetChannelIndex(const char* name) const
{
    // Without a name the answer is index 0 even if the node has no channels, so the index still
    // has to be checked through GetChannel before use.
    if (name == nullptr || name[0] == '\0') return 0;
    int32_t index = 0;
    for (FbxObjectProperty channel = Channels.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++index) {
        if (std::strcmp(channel.GetNameChars(), name) == 0) return index;
    }
    return -1;
}

const char* FbxAnimCurveNode::GetChannelName(int32_t index) const
{
    const FbxObjectProperty channel = GetChannel(index);
    return channel.IsValid() ? channel.GetNameChars() : "";
}

float FbxAnimCurveNode::GetChannelValue(int32_t index, float defaultValue) const
{
    const FbxObjectProperty channel = GetChannel(index);
    return channel.IsValid() ? channel.GetFloat() : defaultValue;
}

float FbxAnimCurveNode::GetChannelValueByName(const char* name, float defaultValue) const
{
    const FbxObjectProperty channel = GetChannel(name);
    return channel.IsValid() ? channel.GetFloat() : defaultValue;
}

void FbxAnimCurveNode::SetChannelValue(int32_t index, double value)
{
    FbxObjectProperty channel = GetChannel(index);
    if (channel.IsValid()) channel.SetDouble(value);
}

// ---- curves of the channels ----

bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve* curve, int32_t channelIndex, bool inFront)
{
    // The order of connection matters because evaluation uses only the first curve of a channel.
    // Without inFront the curve is added behind those already there.
    FbxObjectProperty channel = GetChannel(channelIndex);
    if (curve == nullptr || !channel.IsValid()) return false;
    if (!inFront) return channel.ConnectSrcObject(curve);
    // Connecting appends, so to put the curve first all other sources are taken off, the curve is
    // connected, and the others are put back in their old order. Sources A, B with new curve C
    // become C, A, B; if C was already connected between them, the result is the same.
    std::vector<FbxObject*> former;
    const int32_t count = channel.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = channel.GetSrcObject(i);
        if (source != nullptr && source != curve) former.push_back(source);
    }
    for (FbxObject* source : former) channel.DisconnectSrcObject(source);
    if (channel.IsConnectedSrcObject(curve)) channel.DisconnectSrcObject(curve);
    const bool connected = channel.ConnectSrcObject(curve);
    // The former sources return even when connecting the new curve failed, so a failure does not
    // cost the channel its existing curves.
    for (FbxObject* source : former) channel.ConnectSrcObject(source);
    return connected;
}

bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve* curve, const char* channelName, bool inFront)
{
    const int32_t index = GetChannelIndex(channelName);
    return index >= 0 && ConnectToChannel(curve, index, inFront);
}

bool FbxAnimCurveNode::DisconnectFromChannel(FbxAnimCurve* curve, int32_t channelIndex)
{
    if (curve == nullptr || channelIndex < 0 || static_cast<uint32_t>(channelIndex) >= GetChannelsCount()) return false;
    return GetChannel(channelIndex).DisconnectSrcObject(curve);
}

// Creates a curve in this node's scene and connects it to the channel of the named node, which may
// be this one or a descendant. An unknown node, an invalid channel or a missing scene gives null,
// with no curve created.
FbxAnimCurve* FbxAnimCurveNode::CreateCurve(const char* nodeName, int32_t channelIndex)
{
    if (nodeName == nullptr || nodeName[0] == '\0') return nullptr;
    FbxAnimCurveNode* node = FindNode(nodeName);
    if (node == nullptr) return nullptr;
    FbxObjectProperty channel = node->GetChannel(channelIndex);
    if (!channel.IsValid()) return nullptr;
    FbxAnimCurve* curve = FbxAnimCurve::CreateIn(GetScene(), "");
    if (curve == nullptr) return nullptr;
    channel.ConnectSrcObject(curve);
    // Starting from the channel's value keeps the animated result unchanged as long as the new
    // curve has no keys.
    curve->SetDefaultValue(channel.GetFloat());
    return curve;
}

FbxAnimCurve* FbxAnimCurveNode::CreateCurve(const char* nodeName, const char* channelName)
{
    if (nodeName == nullptr || nodeName[0] == '\0') return nullptr;
    FbxAnimCurveNode* node = FindNode(nodeName);
    if (node == nullptr) return nullptr;
    // The channel name is resolved on the node that was found, not on this one, since the two can
    // have different channels. The index version then finds the same node again by its name.
    const int32_t index = node->GetChannelIndex(channelName);
    return index >= 0 ? CreateCurve(nodeName, index) : nullptr;
}

int32_t FbxAnimCurveNode::CountCurves(int32_t channelIndex, const char* nodeName) const
{
    const FbxAnimCurveNode* node = FindNode(nodeName);
    // A null, empty or unknown node name means this node, so callers that pass no name read their
    // own channels.
    if (node == nullptr) node = this;
    const FbxObjectProperty channel = node->GetChannel(channelIndex);
    return channel.IsValid() ? channel.GetSrcObjectCountMatching(CurveQuery()) : 0;
}

FbxAnimCurve* FbxAnimCurveNode::GetCurve(int32_t channelIndex, int32_t index, const char* nodeName) const
{
    const FbxAnimCurveNode* node = FindNode(nodeName);
    if (node == nullptr) node = this;
    const FbxObjectProperty channel = node->GetChannel(channelIndex);
    if (!channel.IsValid()) return nullptr;
    return static_cast<FbxAnimCurve*>(channel.GetSrcObjectMatching(CurveQuery(), index));
}

void FbxAnimCurveNode::SetCurveDefaultValue(FbxAnimCurve* curve, float value)
{
    // Requires exactly the kernel-backed class, and curves of any other class are ignored. Only
    // the kernel changes here; the channel's own value stays.
    if (curve == nullptr || curve->GetClassId() != FbxAnimCurveKFCurve::StaticClassId()) return;
    if (KFCurve* kernel = curve->GetKFCurve()) kernel->SetDefaultValue(value);
}

// ---- look-up ----

FbxAnimCurveNode* FbxAnimCurveNode::FindNode(const char* name) const
{
    const char* shortName = ShortTransformName(name);
    // A null or empty name finds nothing; CountCurves and GetCurve rely on this to fall back to
    // the node itself.
    if (shortName[0] == '\0') return nullptr;
    const char* own = GetName();
    if (own != nullptr && std::strncmp(shortName, own, std::strlen(own)) == 0) {
        return const_cast<FbxAnimCurveNode*>(this);
    }
    return FindChildNode(const_cast<FbxAnimCurveNode*>(this), name);
}

FbxAnimCurveNode* FbxAnimCurveNode::FindChildNode(FbxAnimCurveNode* root, const char* name)
{
    return FindChildNodeBounded(root, ShortTransformName(name), 0);
}

// ---- animation ----

bool FbxAnimCurveNode::IsAnimated(bool recursive) const { return IsAnimatedBounded(*this, recursive, 0); }

bool FbxAnimCurveNode::WidenByKeyRange(FbxTickTimeSpan& span) const { return WidenBounded(*this, span, 0); }

// Writes one double per channel, so the array must have room for GetChannelsCount() values.
// EvaluateChannels checks a length first; this method cannot.
void FbxAnimCurveNode::Evaluate(double* values, FbxTickTime time)
{
    if (values == nullptr) return;
    const uint32_t channels = GetChannelsCount();
    // One hint per channel remembers the last key index found, so that the next evaluation can
    // start its search there. The array is allocated once and does not grow: channels added later,
    // or all of them if the allocation fails, are evaluated without a hint.
    if (mHints == nullptr && channels > 0) {
        mHints = static_cast<int32_t*>(MemAllocateZeroed(channels, sizeof(int32_t)));
        mHintCount = mHints != nullptr ? static_cast<int32_t>(channels) : 0;
    }
    // Quaternion interpolation of rotations runs through the legacy channel tree, which shares the curves' kernels.
    if (mQuaternionInterpolation != 0) {
        // Rebuilt each time so the tree follows curves connected or disconnected since.
        if (FbxChannelNode* tree = BuildChannelNode(false)) {
            tree->Evaluate(values, static_cast<int32_t>(channels), time);
            return;
        }
    }
    // One walk over the channels: each its first curve, else its own value.
    uint32_t i = 0;
    for (FbxObjectProperty channel = Channels.GetChild(); channel.IsValid() && i < channels;
         channel = channel.GetSibling(), ++i) {
        const auto index = static_cast<int32_t>(i);
        if (auto* curve = static_cast<FbxAnimCurve*>(channel.GetSrcObjectMatching(CurveQuery(), 0))) {
            values[i] = curve->Evaluate(time, index < mHintCount ? &mHints[index] : nullptr);
        } else {
            values[i] = channel.GetDouble();
        }
    }
}

// A buffer that is too short is refused before anything is written, so the values are either all
// filled in or untouched.
bool FbxAnimCurveNode::EvaluateChannels(FbxAnimCurveNode* node, double* values, uint32_t length, FbxTickTime time)
{
    if (node == nullptr || values == nullptr || length < node->GetChannelsCount()) return false;
    node->Evaluate(values, time);
    return true;
}

// ---- collections ----

void FbxAnimCurveNode::CollectStackCurves(FbxAnimStack* stack, FbxDynArray<FbxAnimCurve*>& out)
{
    // The output is emptied before the stack is checked, so a null stack yields an empty list.
    // CollectObjectCurves checks first and leaves the list as it was when given null.
    out.Resize(0);
    if (stack == nullptr) return;
    const int32_t layers = stack->GetLayerCount();
    for (int32_t l = 0; l < layers; ++l) {
        const FbxAnimLayer* layer = stack->GetLayer(l);
        const int32_t nodes = layer->GetCurveNodeCount();
        for (int32_t n = 0; n < nodes; ++n) AppendChannelCurves(*layer->GetCurveNode(n), out);
    }
}

// Gathers the curves layer by layer and, within a layer, in the order of the object's properties,
// so curves of one property on two layers are not adjacent. Properties without a curve node in a
// layer are skipped.
void FbxAnimCurveNode::CollectObjectCurves(FbxObject* object, FbxAnimStack* stack, FbxDynArray<FbxAnimCurve*>& out)
{
    if (object == nullptr || stack == nullptr) return;
    out.Resize(0);
    const int32_t layers = stack->GetLayerCount();
    for (int32_t l = 0; l < layers; ++l) {
        FbxAnimLayer* layer = stack->GetLayer(l);
        for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
             property = object->GetNextProperty(property)) {
            auto* node = static_cast<FbxAnimCurveNode*>(property.GetCurveNodeInLayer(layer, false));
            if (node != nullptr) AppendChannelCurves(*node, out);
        }
    }
}

// ---- legacy channel node ----

namespace {

// The kernel behind the channel's first curve when that curve keeps one; null otherwise.
KFCurve* SharedKernel(const FbxAnimCurveNode& node, int32_t channel)
{
    FbxAnimCurve* curve = node.GetCurve(channel);
    // Kernels are shared only for the kernel-backed curve class and classes derived from it; for
    // other curves the tree uses a temporary kernel.
    if (curve == nullptr || !curve->Is(FbxAnimCurveKFCurve::StaticClassId())) return nullptr;
    return curve->GetKFCurve();
}

// The channel-node type of a layout code.
const char* ChannelNodeType(int32_t layout)
{
    switch (layout) {
    case FbxAnimCurveNode::eLayoutTranslation:
        return "Translation";
    case FbxAnimCurveNode::eLayoutRotation:
    case FbxAnimCurveNode::eLayoutQuaternion:
        return "Lcl Rotation";
    case FbxAnimCurveNode::eLayoutScaling:
        return "Scaling";
    default:
        return "Number";
    }
}

} // namespace

FbxChannelNode* FbxAnimCurveNode::BuildChannelNode(bool noCreate)
{
    // Only the rotation type, which serves both the rotation and the quaternion layout, is given
    // the interpolation mode.
    const auto create = [this]() {
        const char* type = ChannelNodeType(mLayout);
        mChannelNode = FbxChannelNode::Create(GetName(), type, mLayout);
        if (mChannelNode != nullptr && std::strcmp(type, "Lcl Rotation") == 0) {
            mChannelNode->SetQuaternionInterpolation(mQuaternionInterpolation);
        }
    };
    // With noCreate set, a missing tree stays missing and the result is null, while an existing
    // one is still refreshed, and replaced if its shape no longer fits.
    if (mChannelNode == nullptr && !noCreate) create();
    // Borrowed kernels must be off the tree before the shape check, because a tree that does not
    // fit is destroyed together with whatever is still attached.
    SyncChannelNode();
    if (mChannelNode == nullptr) return nullptr;
    // A tree whose shape no longer fits the channels (channels added or removed since it was built) is made anew;
    // after the synchronisation only its temporary kernels are attached, and they go with it.
    const uint32_t channelCount = GetChannelsCount();
    const auto children = static_cast<uint32_t>(mChannelNode->GetChildCount());
    // One channel keeps its kernel on the tree itself, several keep theirs on one child each. So a
    // tree with 3 children no longer fits once 1 or 2 channels are left, and a tree carrying its
    // own kernel no longer fits once a second channel is added. Too few children is no reason to
    // rebuild, since the loop below adds the missing ones.
    if ((channelCount <= 1 && children > 0) || (channelCount > 1 && children > channelCount)
        || (channelCount > 1 && mChannelNode->GetCurve() != nullptr)) {
        FbxChannelNode::Destroy(mChannelNode);
        mChannelNode = nullptr;
        create();
        if (mChannelNode == nullptr) return nullptr;
    }

    const uint32_t channels = GetChannelsCount();
    // The old flags have done their work in the synchronisation above. They start again at zero,
    // and attachKernel sets the flag anew for each temporary kernel it keeps or creates.
    MemRelease(mTemporaryCurveFlags);
    mTemporaryCurveFlags = channels > 0 ? static_cast<uint8_t*>(MemAllocateZeroed(channels, 1)) : nullptr;
    mTemporaryCurveFlagCount = mTemporaryCurveFlags != nullptr ? static_cast<int32_t>(channels) : 0;
    // The tree shares the kernels of the channels' curves. A channel without one gets a kernel of its own, flagged
    // temporary, that carries the channel's value and goes with the tree; after a synchronisation only temporary
    // kernels are still attached, and they are kept (a reader may have filled them) unless a curve now has one.
    auto attachKernel = [this](FbxChannelNode& target, int32_t channel) {
        KFCurve* kernel = SharedKernel(*this, channel);
        if (kernel != nullptr) {
            // A curve has taken over this slot, so the temporary kernel left in it is detached and
            // destroyed before the curve's kernel is attached; otherwise nobody would own it any
            // more.
            if (target.GetCurve() != nullptr && target.GetCurve() != kernel) KFCurveDestroy(target.DetachCurve());
        } else {
            kernel = target.GetCurve() != nullptr ? target.GetCurve() : KFCurveCreate();
            if (kernel == nullptr) return;
            mTemporaryCurveFlags[channel] = 1;
        }
        const FbxObjectProperty property = GetChannel(channel);
        // This applies to borrowed kernels as well: building the tree sets the default value of
        // the curve itself to the channel's value. PullCurveDefaults copies in the opposite
        // direction.
        if (property.IsValid()) kernel->SetDefaultValue(property.GetDouble());
        target.SetCurve(kernel);
    };
    if (channels == 1) {
        attachKernel(*mChannelNode, 0);
    } else {
        for (uint32_t i = 0; i < channels; ++i) {
            const auto index = static_cast<int32_t>(i);
            FbxChannelNode* child = mChannelNode->GetChild(index);
            if (child == nullptr) {
                child = FbxChannelNode::Create(GetChannelName(index), "Number", 0);
                if (!mChannelNode->AddChild(child)) {
                    // A child that the tree did not accept has no owner, so it is destroyed here
                    // and the channel goes without a slot.
                    FbxChannelNode::Destroy(child);
                    continue;
                }
            }
            attachKernel(*child, index);
        }
    }
    return mChannelNode;
}

bool FbxAnimCurveNode::SyncChannelNode()
{
    if (mChannelNode == nullptr) return false;
    // The slots the build attached kernels to: the tree itself for one channel (or none), else one child per
    // channel. Channels added or removed since the tree was built leave slots without a channel or without a
    // flag: their kernels count as handed over. Children past the built slots were added by a reader (channels
    // of a file that the curve node does not have): their kernels are the tree's own and go with it.
    const int32_t built = mTemporaryCurveFlagCount;
    const int32_t children = mChannelNode->GetChildCount();
    auto settle = [this](FbxChannelNode* channel, int32_t index, bool builtSlot) {
        if (channel == nullptr || channel->GetCurve() == nullptr) return;
        // A kernel that belongs to an animation curve leaves the tree before the tree goes; so does any kernel of
        // a built slot not flagged temporary (it was handed over since the tree was built).
        const KFCurve* shared = SharedKernel(*this, index);
        const bool temporary =
                mTemporaryCurveFlags != nullptr && index < mTemporaryCurveFlagCount && mTemporaryCurveFlags[index] != 0;
        // Detaching without destroying leaves the kernel to its owner. Kernels flagged temporary,
        // and those of children a reader added, stay attached unless a curve of that channel uses
        // the same kernel.
        if (shared == channel->GetCurve() || (builtSlot && !temporary)) channel->DetachCurve();
    };
    // Up to one built slot means the kernel sits on the tree itself; the children then count as
    // added by a reader.
    if (built <= 1) settle(mChannelNode, 0, true);
    for (int32_t index = 0; index < children; ++index)
        settle(mChannelNode->GetChild(index), index, built > 1 && index < built);
    // The flags stay until the tree goes: a second synchronisation must not take the temporary kernels for shared
    // ones (they would be lost instead of destroyed with the tree).
    // Dropping the shared attachment must not destroy it while the tree completes.
    FbxChannelAttachment* attachment = mChannelNode->GetAttachment();
    // The extra reference keeps the attachment alive between being taken off the tree and the end
    // of Complete.
    if (attachment != nullptr) attachment->AddRef();
    mChannelNode->SetAttachment(nullptr);
    const bool completed = mChannelNode->Complete();
    if (attachment != nullptr) attachment->Release();
    return completed;
}

void FbxAnimCurveNode::ReleaseChannelNode()
{
    // Synchronising first takes the curves' kernels off the tree. Destroying it directly would
    // destroy them too and leave the curves with dangling pointers.
    SyncChannelNode();
    FbxChannelNode::Destroy(mChannelNode);
    mChannelNode = nullptr;
    MemRelease(mTemporaryCurveFlags);
    mTemporaryCurveFlags = nullptr;
    mTemporaryCurveFlagCount = 0;
}

// Declares the temporary kernel of a channel handed over: the next synchronisation detaches it
// instead of leaving it to be destroyed with the tree. Whoever clears the flag must therefore have
// an owner for the kernel. An index outside the flags is ignored.
void FbxAnimCurveNode::ClearTemporaryCurveFlag(int32_t index)
{
    if (mTemporaryCurveFlags == nullptr || index < 0 || index >= mTemporaryCurveFlagCount) return;
    mTemporaryCurveFlags[index] = 0;
}

// Copies the default values of the kernels back into the channels, for example after a reader has
// filled the kernels. A kernel-backed curve takes precedence over the kernel in the tree. The
// result is the number of channels, not of values changed.
uint32_t FbxAnimCurveNode::PullCurveDefaults()
{
    const uint32_t channels = GetChannelsCount();
    if (channels == 0) return 0;
    for (uint32_t i = 0; i < channels; ++i) {
        const auto index = static_cast<int32_t>(i);
        FbxAnimCurve* curve = GetCurve(index);
        if (curve != nullptr && curve->Is(FbxAnimCurveKFCurve::StaticClassId())) {
            if (const KFCurve* kernel = curve->GetKFCurve()) SetChannelValue(index, kernel->GetDefaultValue());
        } else if (mChannelNode != nullptr) {
            const FbxChannelNode* child = mChannelNode->GetChild(index);
            if (child != nullptr && child->GetCurve() != nullptr) {
                SetChannelValue(index, child->GetCurve()->GetDefaultValue());
            }
        }
    }
    return channels;
}

} // namespace Tessarine::fbx
