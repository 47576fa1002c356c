/*
 * Fills a scene from an open archive in a fixed order: samplers, the shared cache, a depth-first
 * walk of the object tree, then the time range, material assignments, animation stack and baked
 * curves. The walk leaves behind what the later steps read: the node stored on an object's
 * sampler, the sampler and node pairs to bake, and the materials held by the builder. The core's
 * idle flag tells ReadScene after the walk whether the cache is needed.
 */
#include "sdk/fbx/alembic/FbxAlembicSceneImport.h"

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"
#include "sdk/fbx/alembic/FbxAlembicTransform.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <limits>
#include <string>

namespace Tessarine::fbx {

namespace {

// The file part of a path ('/' or '\' ends the folder).
std::string FilePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The importer lives for this call only, so its samplers and time range go with it; what remains
// is in the scene, plus the cache pointer held by the core.
bool FbxAlembicReaderCore::ReadScene(FbxScene* scene)
{
    FbxAlembicSceneImport import(*this);
    return import.ReadScene(scene);
}

FbxAlembicSceneImport::FbxAlembicSceneImport(FbxAlembicReaderCore& core) : mCore(core) {}

// The key is the object's address, so it matches only the very instance that the core listed.
FbxAlembicObjectSampler* FbxAlembicSceneImport::FindSampler(const AlembicObject& object) const
{
    const auto found = mByObject.find(&object);
    return found == mByObject.end() ? nullptr : found->second;
}

bool FbxAlembicSceneImport::ReadScene(FbxScene* scene)
{
    if (!scene) return false;
    bool result = true;
    mRoot = scene->GetRootNode();
    // The map and the pair list hold raw pointers to samplers owned by mSamplers, so all three are
    // emptied together before a new run.
    mSamplers.clear();
    mByObject.clear();
    mSamplerNodes.clear();
    for (int i = 0; i < mCore.GetObjectCount(); ++i) {
        const AlembicObject* object = mCore.GetObject(i);
        if (!object) continue;
        auto sampler = std::make_unique<FbxAlembicObjectSampler>();
        if (!sampler->Create(*object)) continue;
        // The raw pointer stays valid after the move and when the vector grows, because only the
        // unique_ptr moves, not the sampler it owns.
        mByObject[object] = sampler.get();
        mSamplers.push_back(std::move(sampler));
    }

    // One cache object stands for the whole archive; the deformers of animated meshes read through it.
    const std::string fileName = mCore.GetFileName();
    const std::string shortName = FilePart(fileName);
    mCore.SetCacheIdle(true);
    mCore.SetCacheObject(nullptr);
    if (FbxCache* cache = FbxCache::CreateIn(scene, (shortName + "Cache").c_str())) {
        cache->SetCacheFileName(shortName.c_str(), fileName.c_str());
        cache->SetCacheFileFormat(FbxCache::eAlembic);
        mCore.SetCacheObject(cache);
    }

    if (const AlembicArchive* archive = mCore.GetArchive()) {
        const AlembicObject& top = archive->GetTop();
        for (size_t i = 0; i < top.GetChildCount(); ++i) {
            // The call stands to the left of && so that the remaining siblings are walked whatever
            // an earlier one answered. The top object itself gets no node; its children start at
            // depth 1 under the scene root.
            if (const AlembicObject* child = top.GetChild(i)) result = WalkObject(*child, mRoot, *scene, 1) && result;
        }
    }
    // The flag is still true here unless ImportObject met an animated mesh. The core's pointer is
    // cleared along with the cache so that it does not dangle.
    if (!result || mCore.IsCacheIdle()) {
        if (FbxCache* cache = mCore.GetCacheObject()) cache->Destroy();
        mCore.SetCacheObject(nullptr);
    }

    // The archive's time range; an archive without objects spans 0 to 0.
    int64_t start = std::numeric_limits<int64_t>::max();
    // The bounds start reversed so that the first sampler replaces both: ranges 0 to 100 and 50 to
    // 200 end as 0 to 200.
    int64_t end = std::numeric_limits<int64_t>::min() + 1;
    for (const auto& sampler : mSamplers) {
        start = std::min(start, sampler->GetStartTime().Get());
        end = std::max(end, sampler->GetEndTime().Get());
        // This has to wait until the walk is over: the walk sets the sampler's node, and a
        // material may come later in the archive than the object that names it.
        AssignMaterial(*sampler);
    }
    if (mSamplers.empty() || start > end) start = end = 0;
    mStart = FbxTickTime(start);
    mEnd = FbxTickTime(end);

    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, shortName.c_str());
    FbxAnimLayer* layer = nullptr;
    if (stack) {
        const FbxTickTimeSpan span(mStart, mEnd);
        stack->SetLocalTimeSpan(span);
        stack->SetReferenceTimeSpan(span);
        layer = FbxAnimLayer::CreateIn(scene, "BaseLayer");
        if (layer) stack->AddMember(layer);
    }
    if (mCore.GetImportTransforms() && layer) {
        for (const auto& [sampler, node] : mSamplerNodes) {
            const AlembicObject* object = sampler->GetObject();
            // Geometry nodes are in the pair list too, so the schema check picks out the
            // transforms. Baking needs the final mStart and mEnd as well as the layer, hence its
            // place at the end.
            if (node && object && object->MatchesSchema(kAlembicXformSchema))
                AlembicBakeTransformCurves(mStart, mEnd, object, node, layer);
        }
    }
    return result;
}

bool FbxAlembicSceneImport::WalkObject(const AlembicObject& object, FbxNode* parent, FbxScene& scene, int depth)
{
    // Bounds the recursion. Depth 1000 is still imported; a subtree from 1001 on is dropped
    // without counting as a failure.
    if (depth > kMaxDepth) return true;
    FbxAlembicObjectSampler* sampler = FindSampler(object);
    FbxObject* made = ImportObject(object, parent, scene);
    // ImportObject may also return a material, which must not be cast to a node.
    FbxNode* node = made && made->Is(FbxNode::StaticClassId()) ? static_cast<FbxNode*>(made) : nullptr;
    if (sampler && node) sampler->SetNode(node);
    FbxNode* childParent = parent;
    // With transforms imported, children nest under the new node. Without them every node hangs
    // directly from the root. An object that yields no node passes its own parent on, so its
    // children join the nearest ancestor that has one.
    if (!object.MatchesSchema(kAlembicMaterialSchema) && node && mCore.GetImportTransforms()) childParent = node;
    bool result = true;
    for (size_t i = 0; i < object.GetChildCount(); ++i) {
        if (const AlembicObject* child = object.GetChild(i))
            result = WalkObject(*child, childParent, scene, depth + 1) && result;
    }
    return result;
}

FbxObject* FbxAlembicSceneImport::ImportObject(const AlembicObject& object, FbxNode* parent, FbxScene& scene)
{
    const bool material = object.MatchesSchema(kAlembicMaterialSchema);
    const bool transform = object.MatchesSchema(kAlembicXformSchema);
    if (!material && !AlembicIsGeometry(object) && !(transform && mCore.GetImportTransforms())) return nullptr;
    // Materials are handled before the parent and sampler checks because they need neither.
    if (material) return mMaterialBuilder.BuildMaterial(object, &scene, 0.0);
    if (!parent) return nullptr;
    FbxAlembicObjectSampler* sampler = FindSampler(object);
    if (!sampler) return nullptr;
    FbxNode* node = FbxNode::CreateIn(&scene, object.GetName().c_str());
    if (!node) return nullptr;
    parent->AddChild(node);
    if (mCore.GetImportTransforms()) {
        // Sets the pose at time 0; the pair recorded next lets ReadScene bake the animation over
        // it later.
        AlembicApplyLocalTransform(node, &object, 0.0);
        mSamplerNodes.emplace_back(sampler, node);
    }
    // Geometry other than a polygon mesh gets null here and keeps a node without a mesh.
    FbxMesh* mesh = AttachMesh(node, object, scene, 0.0);
    FbxCache* cache = mCore.GetCacheObject();
    if (!mesh || !cache || !sampler->IsAnimated()) return node;
    // Set before the properties are filtered, so one animated mesh is enough to keep the cache,
    // even if the loop below skips all of its properties.
    mCore.SetCacheIdle(false);
    std::vector<const AlembicProperty*> properties;
    for (int i = 0; i < sampler->GetScalarPropertyCount(); ++i) properties.push_back(sampler->GetScalarProperty(i));
    for (int i = 0; i < sampler->GetArrayPropertyCount(); ++i) properties.push_back(sampler->GetArrayProperty(i));
    for (const AlembicProperty* property : properties) {
        // Only properties that change over time get a deformer; ".selfBnds" is a bounding box, not
        // data for the mesh's points.
        if (!property || property->IsConstant() || property->GetSampleCount() <= 1
            || property->GetName() == ".selfBnds")
            continue;
        // Must be spelled exactly like the core's channel names, since the deformer refers to its
        // channel by this text. Property "P" of "/body/skin" gives "/body/skin[P]".
        const std::string channel = object.GetFullName() + "[" + property->GetName() + "]";
        FbxVertexCacheDeformer* deformer = FbxVertexCacheDeformer::CreateIn(&scene, object.GetName().c_str());
        if (!deformer) continue;
        deformer->SetCache(cache);
        deformer->Active.Set(true);
        deformer->ChannelName.Set(FbxText(channel.c_str()));
        deformer->ChannelType.Set(FbxAlembicChannelInfo::KindOf(property->GetName()));
        mesh->AttachDeformer(deformer);
    }
    return node;
}

FbxMesh* FbxAlembicSceneImport::AttachMesh(FbxNode* node, const AlembicObject& object, FbxScene& scene, double seconds)
{
    if (!object.MatchesSchema(kAlembicPolyMeshSchema)) return nullptr;
    // The third argument is true exactly when transforms are not imported, that is, when no parent
    // nodes exist to place the mesh.
    FbxMesh* mesh = mMeshBuilder.BuildMesh(object, &scene, mCore.GetImportTransforms() == 0, seconds);
    if (mesh && node) node->SetNodeAttribute(mesh);
    return mesh;
}

void FbxAlembicSceneImport::AssignMaterial(FbxAlembicObjectSampler& sampler)
{
    const AlembicProperty* assign = sampler.FindScalarProperty(".material.assign");
    if (!assign || assign->GetSampleCount() == 0) return;
    AlembicSample sample;
    std::vector<std::string> names;
    // Only the first name of the first sample counts; a later change of assignment is not
    // followed.
    if (!assign->ReadSample(0, sample) || !sample.GetStrings(names) || names.empty()) return;
    FbxObject* material = mMaterialBuilder.FindMaterial(names.front());
    FbxNode* node = sampler.GetNode();
    if (!material || !node) return;
    node->AttachMaterial(material);
    FbxMesh* mesh = node->GetMesh();
    if (!mesh) return;
    // An existing material element is reused, so a second one is added only when the mesh has
    // none.
    FbxMaterialChannel* element = mesh->NthMaterialElement(0);
    if (!element) element = mesh->AddMaterialElement();
    if (!element) return;
    element->SetMappingMode(FbxLayerChannel::eAllSame);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // With eAllSame a single index covers the whole mesh, and index 0 refers to the first material
    // on the node.
    const int32_t zero = 0;
    if (FbxLayerChannelArray* indices = element->GetIndexArray()) indices->Add(&zero, kFbxInt32Type);
}

} // namespace Tessarine::fbx
