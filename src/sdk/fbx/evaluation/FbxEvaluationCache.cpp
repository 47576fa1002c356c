/*
 * Hands out entries found by object or property, which an evaluator fills and marks evaluated.
 * NodeEntry, PropertyEntry and CurveNode put a watcher on the objects they record, and the watcher
 * calls DropObject when its object is destroyed or InvalidateObject when a property is written. A
 * new time or a written value only clears validity and leaves the entries in place, while Reset
 * and DropObject delete them. The reset count guards entry addresses kept on nodes; the stamp
 * guards the results inside the entries.
 */
#include "sdk/fbx/evaluation/FbxEvaluationCache.h"

#include <atomic>
#include <new>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

// Sits in the handler list of an object the cache keeps entries of. Deleted with the object (its entries are
// then dropped) or by the cache when the cache lets the entries go first.
class FbxEvaluationCacheWatcher : public FbxObjectEventHandler {
public:
    // Both pointers are borrowed. The object pointer serves only as a key to compare, which
    // matters in the destructor, when the object may already be half torn down.
    FbxEvaluationCacheWatcher(FbxEvaluationCache* cache, const FbxObject* object) : mCache(cache), mObject(object) {}
    ~FbxEvaluationCacheWatcher() override
    {
        if (mCache != nullptr) mCache->DropObject(mObject);
    }
    int32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::StaticTypeId(); }
    void ReceiveEvent(const FbxEventBase& event) override
    {
        // The type test must come before the cast below, which is unchecked.
        if (mCache == nullptr || event.GetTypeId() != FbxObjectPropertyChanged::StaticTypeId()) return;
        mCache->InvalidateObject(mObject, static_cast<const FbxObjectPropertyChanged&>(event).GetProperty());
    }
    // The cache lets go of the object's entries on its own: delete without calling back.
    void Detach() { mCache = nullptr; }

private:
    FbxEvaluationCache* mCache;
    const FbxObject* mObject;
};

FbxPropertyEvalEntry::~FbxPropertyEvalEntry()
{
    // Null until an evaluator stores a block, so an entry that was created but never filled has
    // nothing to delete.
    if (value != nullptr) FbxPropertyValueBlock::Delete(value);
}

namespace {
std::atomic<uint64_t> gCacheResets{1};
} // namespace

// Adding 1 to the fetched value gives each cache a count of its own: the first gets 2, the next 3,
// and if the first is then reset it gets 4.
FbxEvaluationCache::FbxEvaluationCache() : mResets(gCacheResets.fetch_add(1, std::memory_order_relaxed) + 1) {}

FbxEvaluationCache::~FbxEvaluationCache() { Reset(); }

void FbxEvaluationCache::SetTime(const FbxTickTime& time)
{
    if (time.Get() == mTime.Get()) return;
    mTime = time;
    // Node entries need no visit: when the stamp goes from 1 to 2, an entry stamped 1 fails
    // IsValid although it is still marked evaluated. Property entries carry no stamp, so their
    // flags are cleared one by one.
    ++mStamp;
    for (auto& entry : mProperties) entry.second->evaluated = false;
}

void FbxEvaluationCache::ReleaseWatchers()
{
    // Detach first so that deleting a watcher does not reach back into the maps being emptied.
    auto watchers = std::move(mWatchers);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    mWatchers.clear();
    for (auto& entry : watchers) {
        entry.second->Detach();
        delete entry.second;
    }
}

void FbxEvaluationCache::Reset()
{
    // With a new count, the entry addresses that nodes keep no longer match once the entries below
    // are deleted.
    mResets = gCacheResets.fetch_add(1, std::memory_order_relaxed) + 1;
    mTime = FbxTickTime(kClearedTime);
    ReleaseWatchers();
    for (auto& entry : mNodes) delete entry.second;
    mNodes.clear();
    for (auto& entry : mProperties) delete entry.second;
    mProperties.clear();
    mCurveNodes.clear();
}

void FbxEvaluationCache::Watch(const FbxObject* object)
{
    // One watcher per object is enough however many entries name it, since DropObject clears them
    // all.
    if (object == nullptr || mWatchers.count(object) != 0) return;
    auto* watcher = new FbxEvaluationCacheWatcher(this, object);
    mWatchers.emplace(object, watcher);
    // The handler list belongs to the object; adding does not change what the object means.
    const_cast<FbxObject*>(object)->AddEventHandler(watcher);
}

FbxNodeEvalEntry* FbxEvaluationCache::NodeEntry(const FbxObject* node)
{
    if (node == nullptr) return nullptr;
    // A node keeps its entry's address beside it: most requests then need no search. The node's entry goes
    // only with the node or with a reset, which moves the count.
    const FbxNode* asNode = FbxNode::Cast(node);
    if (asNode != nullptr) {
        if (void* kept = asNode->KeptEvaluationRecord(this, mResets)) return static_cast<FbxNodeEvalEntry*>(kept);
    }
    auto found = mNodes.find(node);
    FbxNodeEvalEntry* entry = found != mNodes.end() ? found->second : nullptr;
    if (entry == nullptr) {
        entry = new (std::nothrow) FbxNodeEvalEntry();
        if (entry == nullptr) return nullptr;
        mNodes.emplace(node, entry);
        Watch(node);
    }
    // Also reached when the map already held the entry, so that the next request for this node can
    // skip the search.
    if (asNode != nullptr) asNode->KeepEvaluationRecord(this, mResets, entry);
    return entry;
}

FbxPropertyEvalEntry* FbxEvaluationCache::PropertyEntry(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return nullptr;
    auto found = mProperties.find(property);
    if (found != mProperties.end()) return found->second;
    auto* entry = new (std::nothrow) FbxPropertyEvalEntry();
    if (entry == nullptr) return nullptr;
    // Recorded now because DropObject finds a dying object's properties by comparing this pointer.
    entry->owner = property.GetOwnerObject();
    mProperties.emplace(property, entry);
    Watch(entry->owner);
    return entry;
}

FbxNodeEvalEntry* FbxEvaluationCache::FindNodeEntry(const FbxObject* node) const
{
    auto found = mNodes.find(node);
    return found != mNodes.end() ? found->second : nullptr;
}

FbxPropertyEvalEntry* FbxEvaluationCache::FindPropertyEntry(const FbxObjectProperty& property) const
{
    auto found = mProperties.find(property);
    return found != mProperties.end() ? found->second : nullptr;
}

void FbxEvaluationCache::InvalidateNode(const FbxObject* node)
{
    if (FbxNodeEvalEntry* entry = FindNodeEntry(node)) entry->evaluated = false;
}

bool FbxEvaluationCache::InvalidateProperty(const FbxObjectProperty& property)
{
    if (FbxPropertyEvalEntry* entry = FindPropertyEntry(property)) entry->evaluated = false;
    // The watchers stay, as other entries of the same objects may still rely on them.
    return mCurveNodes.erase(property) != 0;
}

FbxObject* FbxEvaluationCache::FindCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer) const
{
    auto found = mCurveNodes.find(property);
    if (found == mCurveNodes.end()) return nullptr;
    auto inLayer = found->second.layers.find(layer);
    return inLayer != found->second.layers.end() ? inLayer->second : nullptr;
}

FbxObject* FbxEvaluationCache::CurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer)
{
    if (!property.IsValid() || layer == nullptr) return nullptr;
    if (FbxObject* cached = FindCurveNode(property, layer)) return cached;
    const FbxClassHandle curveNodeClass = FbxRegisteredClassId(FbxClassRow::AnimCurveNode);
    const int32_t count = property.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = property.GetSrcObject(i);
        // The first source that passes both tests wins. Curve nodes of other layers are skipped
        // here, so one property can have a different curve node remembered under each layer.
        if (source == nullptr || !source->Is(curveNodeClass) || !layer->IsMember(source)) continue;
        CurveNodeEntry& entry = mCurveNodes[property];
        entry.owner = property.GetOwnerObject();
        entry.layers[layer] = source;
        // The property's object, the curve node and the layer can each be destroyed first, and the
        // remembered pointers must go with whichever does.
        Watch(entry.owner);
        Watch(source);
        Watch(layer);
        return source;
    }
    return nullptr;
}

void FbxEvaluationCache::DropObject(const FbxObject* object)
{
    // Erases the slot without deleting the watcher: the call comes from the watcher's own
    // destructor, and a delete here would destroy it twice.
    mWatchers.erase(object);
    auto node = mNodes.find(object);
    if (node != mNodes.end()) {
        delete node->second;
        mNodes.erase(node);
    }
    // The map is ordered by property handle, not by owner, so finding the object's properties
    // takes a full pass.
    for (auto it = mProperties.begin(); it != mProperties.end();) {
        if (it->second->owner == object) {
            delete it->second;
            it = mProperties.erase(it);
        } else {
            ++it;
        }
    }
    // Curve-node maps of the object's properties, and map entries naming it as layer or curve node.
    for (auto it = mCurveNodes.begin(); it != mCurveNodes.end();) {
        auto& layers = it->second.layers;
        for (auto entry = layers.begin(); entry != layers.end();) {
            if (entry->first == object || entry->second == object) {
                entry = layers.erase(entry);
            } else {
                ++entry;
            }
        }
        // A map emptied above is removed even when its property's object lives on. The layers
        // reference dies with the erase, so it is not used afterwards.
        if (layers.empty() || it->second.owner == object) {
            it = mCurveNodes.erase(it);
        } else {
            ++it;
        }
    }
}

// Unlike InvalidateProperty, keeps the remembered curve nodes: a written value makes results
// stale, not the choice of curve node.
void FbxEvaluationCache::InvalidateObject(const FbxObject* object, const FbxObjectProperty& property)
{
    if (FbxNodeEvalEntry* node = FindNodeEntry(object)) node->evaluated = false;
    if (FbxPropertyEvalEntry* value = FindPropertyEntry(property)) value->evaluated = false;
}

} // namespace Tessarine::fbx
