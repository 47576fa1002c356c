/*
 * Clones a set of objects in two stages and wires the copies together. AddDependents first grows
 * the set by walking from an object to the sources of its properties. Clone then fills in the
 * missing clones, and ConnectClone repeats the originals' connections on them according to each
 * entry's policy bits. The set is the state shared by all these steps: it says which objects are
 * already covered, and it maps an original to its clone while connecting. The one-object Clone
 * runs the whole sequence on a set of its own.
 */
#include "sdk/fbx/animation/FbxCloneManager.h"

#include <algorithm>

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

bool CloneIsA(const FbxObject* object, FbxClassRow row) { return object && object->Is(FbxRegisteredClassId(row)); }

// The clone's property matching one of the original: the root for the root, else the one of the same name.
FbxObjectProperty CloneProperty(FbxObject* clone, const FbxObject* original, const FbxObjectProperty& property)
{
    // The root is matched by identity, so connections made to the object as a whole land on the
    // clone as a whole.
    if (property == original->RootProperty()) return clone->RootProperty();
    // Nested properties (a curve node's channels under "d") are found by their path, not by their own name.
    const FbxObjectProperty byPath = clone->FindPropertyByPath(property.GetHierarchicalName().GetChars(), true);
    return byPath.IsValid() ? byPath : clone->FindProperty(property.GetNameChars(), true);
}

// Takes in the sources of one object, then the sources of those it has just added. An object
// enters the set before it is walked, so cycles end. One that was in the set beforehand is neither
// changed nor walked through. Depth 1 adds direct sources only.
void AddDependentsTo(FbxCloneManager::CloneSet& set, const FbxObject* object, const FbxCloneSetEntry& entry,
                     const FbxObjectQuery* criteria, int32_t depth)
{
    if (!object || depth <= 0) return;
    std::vector<FbxObject*> added;
    // The walk starts at the root property, moves to the first real property, then goes from each
    // one to the next, so sources of the object itself count too.
    for (FbxObjectProperty property = object->RootProperty(); property.IsValid();
         property = property == object->RootProperty() ? object->GetFirstProperty()
                                                       : object->GetNextProperty(property)) {
        const int32_t count = criteria ? property.GetSrcObjectCountMatching(*criteria) : property.GetSrcObjectCount();
        for (int32_t i = 0; i < count; ++i) {
            FbxObject* source = criteria ? property.GetSrcObjectMatching(*criteria, i) : property.GetSrcObject(i);
            if (!source || source == object || set.count(source)) continue;
            set.emplace(source, entry);
            added.push_back(source);
        }
    }
    // Going deeper only after the whole walk lets a shared source be followed from its shallowest
    // level. Take depth 2, with A fed by B and C, B also fed by C, and C fed by D. C is added as a
    // source of A and walked with depth 1, so D gets in. Descending at once through B would use up
    // the depth at C and miss D.
    for (FbxObject* source : added) AddDependentsTo(set, source, entry, criteria, depth - 1);
}

} // namespace

FbxCloneManager::~FbxCloneManager() = default;

void FbxCloneManager::AddDependents(CloneSet& set, const FbxObject* object, const FbxCloneSetEntry& entry,
                                    const FbxObjectQuery* criteria, int32_t depth)
{
    AddDependentsTo(set, object, entry, criteria, depth);
}

bool FbxCloneManager::Clone(CloneSet& set, FbxObject* container)
{
    bool ok = true;
    // An object's own Clone receives the set and may add entries during this loop. That works
    // because inserting into a std::map leaves iterators and references to other entries valid.
    for (auto& [original, entry] : set) {
        if (entry.clone) continue;
        entry.clone = original ? original->Clone(entry.cloneType, container, &set) : nullptr;
        // A failure is remembered but does not stop the loop, so the remaining objects are still
        // cloned.
        if (!entry.clone) ok = false;
    }
    // Connecting waits until all clones exist, since a source may come later in the map than the
    // object it feeds.
    for (auto& [original, entry] : set)
        if (entry.clone && !ConnectClone(set, original, entry)) ok = false;
    return ok;
}

bool FbxCloneManager::ConnectClone(CloneSet& set, FbxObject* original, FbxCloneSetEntry& entry)
{
    bool ok = true;
    FbxObject* clone = entry.clone;
    // The two done flags make a repeated Clone on the same set skip entries that have already been
    // connected.
    if (!entry.propertyConnectionsDone) {
        for (FbxObjectProperty property = original->RootProperty(); property.IsValid();
             property = property == original->RootProperty() ? original->GetFirstProperty()
                                                             : original->GetNextProperty(property)) {
            FbxObjectProperty target = CloneProperty(clone, original, property);
            if (!target.IsValid()) continue;
            for (int32_t i = 0; i < property.GetSrcObjectCount(); ++i) {
                FbxObject* source = property.GetSrcObject(i);
                const auto found = set.find(source);
                FbxObject* link = nullptr;
                // With policy 6 (4 + 2), a source that has a clone is replaced by it and any other
                // source is linked directly. With policy 2 alone, a source that has a clone gives
                // no link at all. A source listed in the set but left without a clone counts as an
                // outside one.
                if (found != set.end() && found->second.clone) {
                    if (entry.sourcePolicy & kConnectToClone) link = found->second.clone;
                } else if (entry.sourcePolicy & kConnectToOriginal) {
                    link = source;
                }
                // A link that is already there counts as success and is not made twice.
                if (link && !target.IsConnectedSrcObject(link) && !target.ConnectSrcObject(link)) ok = false;
            }
        }
        entry.propertyConnectionsDone = true;
    }
    if (!entry.objectConnectionsDone) {
        if (entry.destinationPolicy & kConnectToExternalDestinations) {
            // Destinations among the clones are reached from their own side; those outside take the clone too.
            const int32_t count = original->RootProperty().GetDstCount();
            for (int32_t i = 0; i < count; ++i) {
                FbxObjectProperty destination = original->RootProperty().GetDst(i);
                FbxObject* owner = destination.GetOwnerObject();
                // Membership alone decides here, whether or not the owner has a clone.
                if (!owner || set.count(owner)) continue;
                if (!destination.IsConnectedSrcObject(clone) && !destination.ConnectSrcObject(clone)) ok = false;
            }
        }
        entry.objectConnectionsDone = true;
    }
    return ok;
}

FbxObject* FbxCloneManager::Clone(const FbxObject* object, FbxObject* container, int32_t cloneType)
{
    if (!object) return nullptr;
    CloneSet set;
    const FbxCloneSetEntry entry(kConnectToClone | kConnectToOriginal, kConnectToExternalDestinations, cloneType);
    auto* key = const_cast<FbxObject*>(object);
    // The object goes in before its dependents, so a cycle leading back to it does not add it
    // again.
    set.emplace(key, entry);
    AddDependents(set, object, entry);
    Clone(set, container);
    // The key was inserted above, so this lookup finds that entry rather than creating one.
    return set[key].clone;
}

FbxCloneSetEntry& FbxCloneManager::Insert(CloneSet& set, const FbxObject* original, const FbxCloneSetEntry& entry)
{
    // emplace leaves an existing entry as it is. If the set holds type 0 without a clone and the
    // new entry has type 1 with a clone, the result keeps type 0 and its own policies and takes
    // only the clone.
    const auto [position, inserted] = set.emplace(const_cast<FbxObject*>(original), entry);
    if (!inserted && position->second.clone == nullptr) position->second.clone = entry.clone;
    return position->second;
}

void FbxCloneManager::GatherCharacterObjects(const FbxObject* object, std::vector<FbxObject*>& out)
{
    const FbxNode* node = FbxNode::Cast(const_cast<FbxObject*>(object));
    if (node == nullptr) return;
    const int32_t count = node->GetCharacterLinkCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxCharacter* character = nullptr;
        int32_t linkType = 0;
        int32_t nodeId = 0;
        int32_t subId = 0;
        if (!node->GetCharacterLink(i, &character, &linkType, &nodeId, &subId) || character == nullptr) continue;
        // The search covers what the caller's list already held, so one list can be passed for
        // many nodes.
        if (std::find(out.begin(), out.end(), character) == out.end()) out.push_back(character);
    }
}

bool FbxCloneManager::IsOwnedDependent(const FbxObject* object, const FbxObject* owner)
{
    if (!object || !owner) return false;
    bool related = false;
    if (CloneIsA(object, FbxClassRow::Deformer) && CloneIsA(owner, FbxClassRow::Geometry)) related = true;
    if (CloneIsA(object, FbxClassRow::SubDeformer) && CloneIsA(owner, FbxClassRow::Deformer)) related = true;
    if (CloneIsA(object, FbxClassRow::Shape) && CloneIsA(owner, FbxClassRow::BlendShapeChannel)) related = true;
    // The kinds alone are not enough: the object must also be a source of the owner's root
    // property.
    return related && owner->RootProperty().IsConnectedSrcObject(object);
}

} // namespace Tessarine::fbx
