#pragma once
// The animation evaluator's cache: for the time last asked it keeps the evaluated transforms of nodes, the
// evaluated values of properties and, per property and animation layer, the curve node that animates the
// property in that layer.
//
// Entries are keyed by object address. So that an entry never outlives its object (a new object at the same
// address would otherwise read stale results), the cache puts a watcher on every object it keeps entries of:
// the watcher drops the object's entries when the object goes away, and marks them invalid when one of the
// object's property values is written. The cache takes no lock: it belongs to one evaluator, whose callers
// serialise their use of it.

#include <cstdint>
#include <map>
#include <unordered_map>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxAnimLayer;
class FbxPropertyValueBlock;

// A node's evaluated transform at the cache's time. The entry is valid when it is marked evaluated and its
// stamp is the cache's (a new time moves the cache's stamp instead of visiting every entry; see
// FbxEvaluationCache::IsValid).
//
// A result that does not depend on the time (no curve node of the node's translation, rotation or scaling in the
// stack's taking-part layers, no targets, pivot set 0) is carried over to a new time while what it was computed
// from stays: no change in the property kernel (values and connections everywhere), the same transform record
// contents, the same stack and a parent whose own result was not recomputed.
struct FbxNodeEvalEntry {
    bool evaluated = false;
    uint64_t stamp = 0;
    // Counts the evaluations that filled the entry: a child's carried-over result needs its parent's unchanged.
    uint64_t version = 0;
    bool timeInvariant = false;
    bool appliedTargets = false;
    uint64_t kernelGeneration = 0;
    const void* context = nullptr;
    FbxObject* parentNode = nullptr;
    const FbxNodeEvalEntry* parentRecord = nullptr;
    uint64_t parentVersion = 0;
    const FbxNodeTransformRecord* transformRecordRead = nullptr;
    uint64_t transformRecordWrites = 0;
    FbxVec4d localTranslation;
    FbxVec4d localRotation;
    FbxVec4d localScaling;
    FbxAffineMatrix localTransform;
    FbxAffineMatrix globalTransform;
    FbxNodeTransformRecord* transformRecord = nullptr;
};

// A property's evaluated value at the cache's time. The value block is owned by the entry (the concrete
// evaluator creates it with FbxPropertyValueBlock::Create).
struct FbxPropertyEvalEntry {
    FbxPropertyEvalEntry() = default;
    FbxPropertyEvalEntry(const FbxPropertyEvalEntry&) = delete;
    FbxPropertyEvalEntry& operator=(const FbxPropertyEvalEntry&) = delete;
    virtual ~FbxPropertyEvalEntry();

    bool evaluated = false;
    FbxPropertyValueBlock* value = nullptr;
    // The object the property belongs to, kept so that its entries go with it.
    const FbxObject* owner = nullptr;
};

class FbxEvaluationCacheWatcher;

class FbxEvaluationCache {
public:
    // The time of a cache that holds nothing.
    static constexpr int64_t kClearedTime = INT64_MAX;

    FbxEvaluationCache();
    FbxEvaluationCache(const FbxEvaluationCache&) = delete;
    FbxEvaluationCache& operator=(const FbxEvaluationCache&) = delete;
    virtual ~FbxEvaluationCache();

    FbxTickTime GetTime() const { return mTime; }
    // Moves with every change of time: node entries of another stamp are invalid.
    uint64_t GetStamp() const { return mStamp; }
    // Moves whenever entries are freed wholesale (every cache counts on one process-wide counter, so a cache
    // made at the address of a former one does not meet that one's count).
    uint64_t GetResetCount() const { return mResets; }
    // A new time invalidates every node and property entry; the entries stay.
    void SetTime(const FbxTickTime& time);
    // Cleared time; every entry and every curve-node map freed.
    void Reset();

    // Whether the entry holds a result for the cache's time.
    bool IsValid(const FbxNodeEvalEntry& entry) const { return entry.evaluated && entry.stamp == mStamp; }
    bool IsValid(const FbxPropertyEvalEntry& entry) const { return entry.evaluated; }

    // The entry of a node or property; created (invalid) when missing. Null for a null node or an invalid
    // property, and when memory runs out.
    FbxNodeEvalEntry* NodeEntry(const FbxObject* node);
    FbxPropertyEvalEntry* PropertyEntry(const FbxObjectProperty& property);
    // The entry when there is one, else null; nothing is created.
    FbxNodeEvalEntry* FindNodeEntry(const FbxObject* node) const;
    FbxPropertyEvalEntry* FindPropertyEntry(const FbxObjectProperty& property) const;
    int32_t GetNodeEntryCount() const { return static_cast<int32_t>(mNodes.size()); }
    int32_t GetPropertyEntryCount() const { return static_cast<int32_t>(mProperties.size()); }

    // Invalidates the node's entry, when there is one.
    void InvalidateNode(const FbxObject* node);
    // Invalidates the property's entry, when there is one, and forgets the curve nodes found for it; whether
    // there were any.
    bool InvalidateProperty(const FbxObjectProperty& property);

    // The first animation curve node source of the property that is a member of the layer; null when none. A
    // found curve node is remembered under the layer; a miss is not, so that a later call searches again.
    FbxObject* CurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer);
    // The remembered curve node only, without a search.
    FbxObject* FindCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer) const;

    // Drops every entry of the object and of its properties (the object is going away).
    void DropObject(const FbxObject* object);
    // Invalidates the entries of the object and of the property (a property value was written).
    void InvalidateObject(const FbxObject* object, const FbxObjectProperty& property);

private:
    void Watch(const FbxObject* object);
    void ReleaseWatchers();

    FbxTickTime mTime{kClearedTime};
    uint64_t mStamp = 1;
    uint64_t mResets = 0;
    std::unordered_map<const FbxObject*, FbxNodeEvalEntry*> mNodes;
    // Ordered by the property handle order.
    std::map<FbxObjectProperty, FbxPropertyEvalEntry*> mProperties;
    struct CurveNodeEntry {
        const FbxObject* owner = nullptr; // the property's object
        std::map<const FbxAnimLayer*, FbxObject*> layers;
    };
    std::map<FbxObjectProperty, CurveNodeEntry> mCurveNodes;
    std::map<const FbxObject*, FbxEvaluationCacheWatcher*> mWatchers;
};

} // namespace Tessarine::fbx
