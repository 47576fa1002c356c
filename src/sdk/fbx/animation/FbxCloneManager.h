#pragma once
// Cloning of objects together with what they depend on, and reconnection of the clones.
//
// A clone set maps each object to clone to its entry: how to clone it (clone type 0 a copy, 1 a reference clone),
// how its clone's properties take sources (bit 2 of the source policy: the clones of those sources that are
// cloned too; bit 1: the other sources themselves) and whether the clone joins the destinations of the object that
// lie outside the set (bit 0 of the destination policy).

#include <cstdint>
#include <map>
#include <vector>

namespace Tessarine::fbx {

class FbxObject;
class FbxObjectQuery;

struct FbxCloneSetEntry {
    FbxCloneSetEntry() = default;
    FbxCloneSetEntry(int32_t sources, int32_t destinations, int32_t type)
        : cloneType(type), sourcePolicy(sources), destinationPolicy(destinations)
    {
    }

    int32_t cloneType = 0;
    int32_t sourcePolicy = 0;
    int32_t destinationPolicy = 0;
    FbxObject* clone = nullptr;
    bool objectConnectionsDone = false;
    bool propertyConnectionsDone = false;
};

class FbxCloneManager {
public:
    // Source policy bits and destination policy bit.
    static constexpr int32_t kConnectToOriginal = 0x2;
    static constexpr int32_t kConnectToClone = 0x4;
    static constexpr int32_t kConnectToExternalDestinations = 0x1;
    // Depth of AddDependents that reaches everything.
    static constexpr int32_t kMaxDepth = 255;

    using CloneSet = std::map<FbxObject*, FbxCloneSetEntry>;

    FbxCloneManager() = default;
    virtual ~FbxCloneManager();

    // Records the entry for the original unless the set holds one; an entry held without a clone takes the new
    // entry's clone. The entry now in the set.
    static FbxCloneSetEntry& Insert(CloneSet& set, const FbxObject* original, const FbxCloneSetEntry& entry);
    // Adds, with the entry, every source of the object's properties that matches the criteria (all when null), and
    // their sources in turn, down to the depth; objects already in the set keep their entry.
    static void AddDependents(CloneSet& set, const FbxObject* object, const FbxCloneSetEntry& entry,
                              const FbxObjectQuery* criteria = nullptr, int32_t depth = kMaxDepth);
    // Clones every object of the set that has no clone yet into the container (each object's own Clone, given the
    // set, so that the parts it clones with it are recorded and not cloned twice), then connects the clones by the
    // policies. True when every clone and connection was made.
    static bool Clone(CloneSet& set, FbxObject* container = nullptr);
    // The object cloned with everything it depends on (copies, sources connected to the clones, destinations outside
    // kept); the object's clone, null on failure.
    static FbxObject* Clone(const FbxObject* object, FbxObject* container = nullptr, int32_t cloneType = 0);

    // Appends to the list the characters that use a node (through their links, control sets or effectors), each
    // once and not already listed; nothing for other objects. A clone of a scene's nodes brings these along.
    static void GatherCharacterObjects(const FbxObject* object, std::vector<FbxObject*>& out);

    // Whether the object belongs to the owner: a deformer connected to a geometry, a cluster (sub-deformer)
    // connected to a deformer, a shape used by a blend-shape channel.
    static bool IsOwnedDependent(const FbxObject* object, const FbxObject* owner);

private:
    static bool ConnectClone(CloneSet& set, FbxObject* original, FbxCloneSetEntry& entry);
};

} // namespace Tessarine::fbx
