#pragma once
// Walks of a node tree that collect the nodes a subclass accepts, and the name-clash detector the importers use to
// find node, material, texture and video names that repeat inside a tree or are already taken in a target scene.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

class FbxGeometry;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxTextureChannel;

class FbxNodeCollector {
public:
    FbxNodeCollector() = default;
    FbxNodeCollector(const FbxNodeCollector&) = delete;
    FbxNodeCollector& operator=(const FbxNodeCollector&) = delete;
    virtual ~FbxNodeCollector();
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    virtual void Reset() = 0;
    // Pre-order walk from the node (children in order, however deep the tree: no recursion); accepted nodes are
    // appended to the list.
    virtual void Visit(FbxNode* node);
    virtual bool Accept(FbxNode* node) = 0;

    // Remembers the root, visits it and answers the accepted nodes.
    const FbxDynArray<FbxNode*>& Collect(FbxNode* root);
    FbxNode* GetRoot() const { return mRoot; }
    const FbxDynArray<FbxNode*>& GetAccepted() const { return mAccepted; }

protected:
    FbxNode* mRoot = nullptr;
    FbxDynArray<FbxNode*> mAccepted;
};

// Accepts a node when its name, or the name of one of its materials, textures or videos, was met before in the walk
// or is taken by an object of the same kind in the target scene. An object never clashes with itself.
class FbxNameClashDetector : public FbxNodeCollector {
public:
    // Check flag indexes.
    enum : int32_t { eNodes = 0, eMaterials = 1, eTextures = 2, eVideos = 3, eGenericNodes = 4, eFlagCount = 5 };

    explicit FbxNameClashDetector(FbxScene* targetScene = nullptr);
    ~FbxNameClashDetector() override;

    // Empties every list (seen, clashing and accepted).
    void Reset() override;
    void Visit(FbxNode* node) override;
    bool Accept(FbxNode* node) override;

    // Out-of-range indexes read false and write nothing.
    bool GetCheckFlag(int32_t index) const;
    void SetCheckFlag(int32_t index, bool value);

    FbxDynArray<FbxObject*>& GetSeenNodes() { return mSeen[eNodes]; }
    FbxDynArray<FbxObject*>& GetClashingNodes() { return mClashing[eNodes]; }
    FbxDynArray<FbxObject*>& GetSeenMaterials() { return mSeen[eMaterials]; }
    FbxDynArray<FbxObject*>& GetClashingMaterials() { return mClashing[eMaterials]; }
    FbxDynArray<FbxObject*>& GetSeenTextures() { return mSeen[eTextures]; }
    FbxDynArray<FbxObject*>& GetClashingTextures() { return mClashing[eTextures]; }
    FbxDynArray<FbxObject*>& GetSeenVideos() { return mSeen[eVideos]; }
    FbxDynArray<FbxObject*>& GetClashingVideos() { return mClashing[eVideos]; }
    FbxDynArray<FbxObject*>& GetSeenGenericNodes() { return mSeen[eGenericNodes]; }
    FbxDynArray<FbxObject*>& GetClashingGenericNodes() { return mClashing[eGenericNodes]; }

    // The texture, respectively video, rule on one texture element (skipped when null or in Index reference mode);
    // true on a clash.
    bool CheckTextureElement(const FbxTextureChannel* element);
    bool CheckVideoElement(const FbxTextureChannel* element);
    // A generic node of the target scene, or one seen before, named so: appended to the clashing generic nodes.
    bool CheckGenericNodeName(const char* name);

private:
    bool CheckNode(FbxNode* node);
    bool CheckMaterials(FbxGeometry* geometry, FbxNode* node);
    bool CheckTextures(FbxGeometry* geometry);
    bool CheckVideos(FbxGeometry* geometry);
    // The rule shared by materials, textures and videos: a clash when the target scene holds an object of the kind
    // with the name, else when another seen object has it; the object is then recorded as seen.
    bool CheckObject(int32_t kind, FbxObject* object);
    bool TargetHolds(int32_t kind, const FbxObject* object) const;

    bool mFlags[eFlagCount] = {true, false, false, false, true};
    FbxDynArray<FbxObject*> mSeen[eFlagCount];
    FbxDynArray<FbxObject*> mClashing[eFlagCount];
    FbxScene* mTargetScene;
};

} // namespace Tessarine::fbx
