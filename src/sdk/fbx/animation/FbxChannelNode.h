#pragma once
// The legacy channel tree of older files: a named channel with an optional curve kernel, child channels (the
// components "X", "Y", "Z" ... of a vector), a chain of layer channels (layer ids ascending; id 0 is the channel
// itself) and an optional link to a time-warp channel.
//
// A channel owns its children, its layers and the kernel attached to it: destroying the channel destroys them,
// except kernels detached first (SetCurve with null, DetachCurve). A curve node builds such a tree on demand to
// hand its curves to the filters and to the legacy readers and writers.
//
// Time warps are resolved through an FbxTimeWarpTable handed to each read or store (never through state of the
// module, so two imports may run at once).

#include <cstdint>
#include <map>
#include <vector>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxFieldFile;
class FbxObject;
class KFCurve;

class FbxChannelNode;

// Time warps of one read or write: id -> time-warp channel, and time-warp curve -> id for the writers.
class FbxTimeWarpTable {
public:
    // Replaces an entry of the same id. The table does not own the channels.
    void Add(int32_t id, FbxChannelNode* node, const FbxObject* curve = nullptr);
    FbxChannelNode* Find(int32_t id) const;
    // The id of a channel or of a time-warp curve; -1 when absent.
    int32_t IdOf(const FbxChannelNode* node) const;
    int32_t IdOfCurve(const FbxObject* curve) const;
    FbxChannelNode* FindByCurve(const FbxObject* curve) const;
    bool Contains(const FbxChannelNode* node) const { return IdOf(node) >= 0; }
    int32_t GetCount() const { return static_cast<int32_t>(mById.size()); }
    // Destroys every channel of the table and empties it.
    void DestroyNodes();
    void Clear();

private:
    std::map<int32_t, FbxChannelNode*> mById;
    std::map<const FbxObject*, int32_t> mByCurve;
};

// Something shared by the channels of one tree (a curve node's view of it), reference counted: the last Release
// destroys it.
class FbxChannelAttachment {
public:
    virtual ~FbxChannelAttachment() = default;
    void AddRef() { ++mRefCount; }
    void Release()
    {
        if (--mRefCount <= 0) delete this;
    }
    int32_t GetRefCount() const { return mRefCount; }

private:
    int32_t mRefCount = 1;
};

class FbxChannelNode {
public:
    // Layout codes as curve nodes give them: 1 translation, 2 rotation, 3 scaling, 4 quaternion, 0 other.
    static FbxChannelNode* Create(const char* name, const char* type = "Number", int32_t layout = 0);
    // Destroys the channel with its children, layers and attached kernels. Null does nothing.
    static void Destroy(FbxChannelNode* node);

    const char* GetName() const { return mName.GetChars(); }
    const char* GetType() const { return mType.GetChars(); }
    int32_t GetLayout() const { return mLayout; }

    // --- kernel ---
    KFCurve* GetCurve() const { return mCurve; }
    // Attaches the kernel (owned from now on); the former one is detached, not destroyed.
    void SetCurve(KFCurve* curve) { mCurve = curve; }
    KFCurve* DetachCurve();
    // The channel's value without keys: its kernel's default value, 0 without kernel.
    double GetDefaultValue() const;

    // --- children ---
    // False for null, itself or a channel that already has a parent.
    bool AddChild(FbxChannelNode* child);
    // Takes the child out of this channel (not destroyed): the caller owns it again. False when it is no child.
    bool RemoveChild(FbxChannelNode* child);
    int32_t GetChildCount() const { return static_cast<int32_t>(mChildren.size()); }
    FbxChannelNode* GetChild(int32_t index) const;
    FbxChannelNode* GetParent() const { return mParent; }
    // Depth first below this channel, the first whose name equals the name ignoring case; "T", "R" and "S" also
    // find the translation, rotation and scaling channels ("Lcl Translation" ... find them too).
    FbxChannelNode* FindChild(const char* name) const;

    // --- layers ---
    // Id 0 is the channel itself; a layer is kept in ascending id order, replacing one of the same id (the former
    // is destroyed). False for null, id 0 or less, or a channel that already has a parent.
    bool SetLayer(int32_t id, FbxChannelNode* layer);
    FbxChannelNode* GetLayer(int32_t id) const;
    int32_t GetLayerCount() const { return static_cast<int32_t>(mLayers.size()); }
    int32_t GetLayerId() const { return mLayerId; }
    int32_t GetLayerType() const { return mLayerType; }
    void SetLayerType(int32_t type) { mLayerType = type; }
    // The layers' children and kernels are merged into the channel: every kernel of the channel gets keys at the
    // union of its own and its layers' key times, holding the sum of the values there; then the layers go.
    // Without layers nothing changes.
    bool MergeLayers();

    // --- time warp ---
    void SetTimeWarp(FbxChannelNode* warp) { mTimeWarp = warp; }
    FbxChannelNode* GetTimeWarp() const { return mTimeWarp; }
    // Each kernel of the channel (children included) is rewritten so that its value at t is its former value at
    // the warp's value at t (seconds): keys at the union of the warp's and its own key times. Nothing without a
    // warp (or a warp without keys); the link is dropped afterwards.
    bool ApplyTimeWarp();

    // --- evaluation ---
    // Modes 0 (Euler) to 4; false above 4.
    bool SetQuaternionInterpolation(uint16_t mode);
    uint16_t GetQuaternionInterpolation() const { return mQuaternionInterpolation; }
    // One value per child channel (the channel's own value when it has no children), up to count; the number
    // written. A rotation channel with three children and quaternion interpolation on blends the rotations of the
    // surrounding keys spherically instead of the angles (the children's keys must share their times; otherwise
    // the angles are evaluated).
    int32_t Evaluate(double* values, int32_t count, FbxTickTime time) const;

    // --- attachment ---
    void SetAttachment(FbxChannelAttachment* attachment);
    FbxChannelAttachment* GetAttachment() const { return mAttachment; }
    // Finishes a synchronisation with the curve node that built the tree.
    bool Complete();

    // --- file form ---
    // Reads the current "Channel" field's block into this channel: the curve ("Default", the keys), "LayerType",
    // "TimeWarpID" resolved in the table (null: no links), and nested "Channel" fields, which become children (read
    // into the child of the same name when there is one) or, with a "LayerID" above 0, layers. A nested "Channel" with an empty name reports "Incomplete Animation
    // data." (code 1) on the file and is skipped, as are channels nested more than 64 deep (false). The depth is the
    // channel's own nesting level.
    bool Retrieve(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps, int depth = 0);
    // Writes the channel as a "Channel" field named after it (children and layers nested), keys in the given key
    // version; the link to a time warp as "TimeWarpID" when the table knows it.
    bool Store(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps, int keyVersion) const;

private:
    FbxChannelNode() = default;
    ~FbxChannelNode();
    FbxChannelNode(const FbxChannelNode&) = delete;
    FbxChannelNode& operator=(const FbxChannelNode&) = delete;
    bool MatchesName(const char* name) const;
    // A child read from a file joins the child of the same name when there is one (its content taken over, see
    // TakeReadContent), so that a tree built over a curve node's kernels receives the keys; else it is added.
    void PlaceReadChild(FbxChannelNode* child);
    // Takes over what a channel read from a file holds (keys copied into this channel's kernel, which may belong to
    // an animation curve; layer type, time warp, children and layers), then destroys it.
    void TakeReadContent(FbxChannelNode* read);

    FbxText mName;
    FbxText mType;
    int32_t mLayout = 0;
    KFCurve* mCurve = nullptr;
    FbxChannelNode* mParent = nullptr;
    std::vector<FbxChannelNode*> mChildren;
    std::vector<FbxChannelNode*> mLayers;
    int32_t mLayerId = 0;
    int32_t mLayerType = 0;
    FbxChannelNode* mTimeWarp = nullptr;
    uint16_t mQuaternionInterpolation = 0;
    FbxChannelAttachment* mAttachment = nullptr;
};

// A one-pointer handle on a channel tree, as the readers and writers pass it around.
class FbxChannelNodeRef {
public:
    FbxChannelNodeRef() = default;
    explicit FbxChannelNodeRef(FbxChannelNode* node) : mNode(node) {}

    void Attach(FbxChannelNode* node) { mNode = node; }
    void Destruct() { mNode = nullptr; }
    FbxChannelNode* Get() const { return mNode; }
    bool IsNull() const { return mNode == nullptr; }

    // The curve node's channel tree (built on demand); null for a null node or when it builds none.
    static FbxChannelNodeRef FromCurveNode(FbxAnimCurveNode* curveNode);
    static FbxChannelNodeRef CreateNamed(const char* name);
    // A new "TimeWarp" channel holding a copy of the curve's keys, named after the curve (or the fallback name
    // when the curve's name is empty); null when the curve has no kernel.
    static FbxChannelNodeRef BuildTimeWarp(const FbxAnimCurve* curve, const char* fallbackName);

    // Reads the current "Channel" field's block into the node; false without a node.
    bool ReadFields(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps);
    // A new channel read from the next "Channel" field of the current block, or null (none left, or a field with an
    // empty name, reported as "Incomplete Animation data.").
    static FbxChannelNodeRef ReadChannelField(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps);
    // The next "Channel" field read as a new child of the parent, or null.
    static FbxChannelNodeRef ReadChildChannel(FbxFieldFile& file, FbxChannelNodeRef parent,
                                              const FbxTimeWarpTable* timeWarps);
    // Stores the node as a "Channel" field with key version 4005; nothing without a node.
    void StoreAsChannel(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps) const;

    const char* Name() const;
    uint32_t GetChildCount() const;
    FbxChannelNodeRef ChildAt(int32_t index) const;
    FbxChannelNodeRef FindChild(const char* name) const;
    FbxChannelNodeRef GetLayer(int32_t id) const;
    FbxChannelNodeRef TimeWarp() const;
    // The kernel of the node (index -1) or of its child; null out of range or without one.
    KFCurve* CurveAt(int32_t index) const;
    // Replaces that kernel without destroying the former one; nothing out of range.
    void SetCurveAt(KFCurve* curve, int32_t index);
    // Links the node to the time warp the table maps for the curve node's time-warp curve (the first FbxAnimCurve
    // connected to the curve node itself); false when there is none.
    bool LinkTimeWarp(const FbxAnimCurveNode* curveNode, const FbxTimeWarpTable& timeWarps);
    // Destroys the node and clears the handle. A node without children has its kernel detached first (it may be an
    // animation curve's key store), so the kernel stays with whoever took it.
    void DestroyNode();
    // Gives the tree back to the curve node it came from (written back and destroyed) and clears the handle.
    void Release(FbxAnimCurveNode* curveNode);

private:
    FbxChannelNode* mNode = nullptr;
};

// For each property of the object with a curve node in the layer: its channel tree's layers are merged into it and
// its time warps applied; with constant-key reduction on, the curve node's constant keys are reduced.
void MergeLayersAndTimeWarps(FbxObject* object, FbxAnimLayer* layer);

} // namespace Tessarine::fbx
