#pragma once
// The Alembic scene import walk behind FbxAlembicReaderCore::ReadScene: the listed objects of the open archive
// become nodes (transforms, when the core imports transforms, and geometry), polygon meshes and materials; one
// FbxCache of the archive ("<file>Cache", Alembic format) feeds a vertex-cache deformer for every animated
// property of every animated mesh ("/full/name[property]", ".selfBnds" left out), and is removed again when no
// mesh is animated; the archive's time range (the samplers' earliest start and latest end, 0 to 0 without
// objects) becomes the span of an animation stack named like the file, with a "BaseLayer" layer into which the
// transforms' animation is baked.

#include "sdk/fbx/alembic/FbxAlembicMaterialBuilder.h"
#include "sdk/fbx/alembic/FbxAlembicMeshBuilder.h"
#include "sdk/fbx/alembic/FbxAlembicObjectSampler.h"
#include "sdk/fbx/core/FbxTime.h"

#include <map>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

class AlembicObject;
class FbxAlembicReaderCore;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;

class FbxAlembicSceneImport {
public:
    explicit FbxAlembicSceneImport(FbxAlembicReaderCore& core);
    FbxAlembicSceneImport(const FbxAlembicSceneImport&) = delete;
    FbxAlembicSceneImport& operator=(const FbxAlembicSceneImport&) = delete;

    // False only for a null scene.
    bool ReadScene(FbxScene* scene);

    bool WalkObject(const AlembicObject& object, FbxNode* parent, FbxScene& scene, int depth);
    // The node (or, for a material object, the material) made for the object; null when nothing was made.
    FbxObject* ImportObject(const AlembicObject& object, FbxNode* parent, FbxScene& scene);
    FbxMesh* AttachMesh(FbxNode* node, const AlembicObject& object, FbxScene& scene, double seconds);
    void AssignMaterial(FbxAlembicObjectSampler& sampler);
    // The sampler of a listed object; null for an object that was not listed.
    FbxAlembicObjectSampler* FindSampler(const AlembicObject& object) const;

    // The archive's time range as the last ReadScene found it.
    FbxTickTime GetStart() const { return mStart; }
    FbxTickTime GetEnd() const { return mEnd; }

    // Object nesting the walk follows; deeper objects are not imported.
    static constexpr int kMaxDepth = 1000;

private:
    FbxAlembicReaderCore& mCore;
    FbxNode* mRoot = nullptr;
    std::vector<std::unique_ptr<FbxAlembicObjectSampler>> mSamplers;
    std::map<const AlembicObject*, FbxAlembicObjectSampler*> mByObject;
    std::vector<std::pair<FbxAlembicObjectSampler*, FbxNode*>> mSamplerNodes;
    FbxAlembicMeshBuilder mMeshBuilder;
    FbxAlembicMaterialBuilder mMaterialBuilder;
    FbxTickTime mStart;
    FbxTickTime mEnd;
};

} // namespace Tessarine::fbx
