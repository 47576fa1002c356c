#pragma once
// The engine's object and scene nodes from an imported scene's plain data,
// for every scene library alike: one layer per mesh (points with their skin
// weights, polygons with their corners, point-level frames), sub-materials
// from the plain materials, and the run-time node tree with its baked or
// keyed motion. What only one library has reaches the node walk through its
// hooks.
//
// The mesh steps take the plain mesh or a bridge's record that is one
// (ImportedScene::BasicMesh of the record's cluster and material types).

#include "importscene/SceneMaterial.h"
#include "importscene/SceneMesh.h"
#include "importscene/SceneNode.h"
#include "resource/ObjectLoaderElements.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Tessarine::Scenegraph {
class Envelope;
class Node;
} // namespace Tessarine::Scenegraph

namespace Tessarine::ImportedScene {
class UniqueNameSet;
}

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class MaterialShadingState;
class Object;
class ObjectLayer;
class PolygonList;
class SubMaterial;
struct LoadPoint;

// What a scene library adds to the node walk.
class ImportedSceneNodeHooks {
public:
    virtual ~ImportedSceneNodeHooks() = default;
    // The run-time node of a kind only this library has (null: the common
    // kinds' node is made).
    virtual Scenegraph::Node* MakeNode(const ImportedScene::Node& node, BaseObjectLoaderHandler* handler)
    {
        (void)node;
        (void)handler;
        return nullptr;
    }
    // After the made node is named, moved, listed and placed below its
    // parent: the node its children go below, null when they are left out.
    virtual Scenegraph::Node* PlaceNode(const ImportedScene::Node& node, Scenegraph::Node* made,
                                        BaseObjectLoaderHandler* handler)
    {
        (void)node;
        (void)handler;
        return made;
    }
    // After the node's children were made.
    virtual void FinishNode(const ImportedScene::Node& node, Scenegraph::Node* made)
    {
        (void)node;
        (void)made;
    }
};

// The scene-wide inputs of the node walk.
struct ImportedSceneNodeContext {
    ImportedScene::SceneSettings settings;
    const char* logSource = "";
    // The file's path, as the records name it.
    std::string path;
    float scale = 1.0f;
    double frameRate = 25.0;
    int32_t takeCount = 0;
    Object* object = nullptr;
    // The skeleton root of skinned mesh nodes.
    Scenegraph::Node* skeletonRoot = nullptr;
    // Every node made, in creation order (owned by the scene file).
    std::vector<Scenegraph::Node*>* nodes = nullptr;
    // Unique paths made so far (paths made of the parent's path).
    ImportedScene::UniqueNameSet* uniqueNames = nullptr;
    // The latest key time of keyed motion, raised by the walk.
    float* endTime = nullptr;
    ImportedSceneNodeHooks* hooks = nullptr;
};

class ImportedSceneBuilder {
public:
    // The mesh's points at the scene scale (z mirrored with flipZ) with the
    // weights of its skin clusters: one bone record per cluster, at most a
    // weight list's room of weights per point.
    template <class MeshType>
    static void BuildPoints(LoadPoints& points, const MeshType& mesh, float scale, bool flipZ,
                            std::deque<BoneRecord>& bones, const char* logSource);
    // Fills the layer's polygon list from the mesh: corners on the points
    // (normals, up to four coordinate sets, the first colour set) and one
    // polygon of 3 or more corners per record, vertex instances welded
    // unless unweld. With flipZ (the points mirrored by BuildPoints) and a
    // mesh that mirrors, the normals are mirrored and the corners listed
    // backwards. With returnReadPages, for a mesh freed as soon as it is
    // read, the pages of its points and of the per-corner and per-polygon
    // arrays the walk has passed are given back to the system as it goes
    // (their values read as zeros afterwards; the vectors stay as they are).
    // With smoothInstances, for a build whose scene meshes follow, the
    // vertex instances are smoothed (SmoothVertexInstances) as soon as they
    // are whole and the corners released before the list's polygon records
    // are made; the list is marked so (m_instancesSmoothed).
    template <class MeshType>
    static void BuildPolygons(ObjectLayer* layer, PolygonList& list, const MeshType& mesh, int32_t layerIndex,
                              LoadPoint* points, bool unweld, bool flipUVs, bool flipZ, const char* logSource,
                              bool returnReadPages = false, bool smoothInstances = false);
    // The steps of the walk in ranges at which a watcher set here is called
    // with the list (tests see what the walk holds then); empty to stop.
    enum class PolygonWalkStep { InstancesMade, RecordsToBeMade };
    static void SetPolygonWalkWatcher(std::function<void(const PolygonList&, PolygonWalkStep)> watcher);
    // The frames as the layer's point-level animation at the scene scale.
    static void BuildPointAnimation(ObjectLayer* layer, const std::vector<ImportedScene::PointFrame>& frames,
                                    int32_t numPoints, float scale, BaseObjectLoaderHandler* handler);
    // Colour and textures of one sub-material (the path guides the texture
    // search).
    static void FillMaterial(MaterialShadingState& state, const ImportedScene::Material& material,
                             BaseObjectLoaderHandler* handler, const std::string& path);
    static void FillMaterial(SubMaterial& subMaterial, const ImportedScene::Material& material,
                             BaseObjectLoaderHandler* handler, const std::string& path);

    // The object's sub-materials, materials and one layer per mesh (layer id
    // = the mesh's position). The bone records of the last mesh stay in
    // bones. False without import properties. Once a layer has read all it
    // needs of its mesh, before the layer's GPU data is made, read(position)
    // is called (when given), so that the caller can give the mesh's memory
    // back. A quit request stops it between meshes, logged: the layers made
    // stay.
    template <class MeshType>
    static bool BuildObject(Object& object, const std::vector<const MeshType*>& meshes,
                            const std::vector<const ImportedScene::Material*>& materials, const std::string& path,
                            std::deque<BoneRecord>& bones, BaseObjectLoaderHandler* handler, const char* logSource,
                            const std::function<void(size_t)>& read = nullptr);

    // The envelope's value = the track's static value x factor; its keys
    // become keyframes at their times in seconds (the scene time the
    // imported-scene node runs its nodes on), and the end time (when given)
    // follows the last key.
    static void CopyTrack(Scenegraph::Envelope& envelope, const ImportedScene::KeyedTrack& track, float factor,
                          float* endTime);
    // The run-time nodes of the tree's subtree below the node at the
    // position, below the parent, in the tree's order; walked without
    // recursion, so any depth is fine. A quit request stops the walk between
    // nodes, logged with how many were made.
    static void BuildNodes(const ImportedScene::NodeTree& tree, int32_t position, Scenegraph::Node* parent,
                           BaseObjectLoaderHandler* handler, const ImportedSceneNodeContext& context);
};

} // namespace Tessarine::TessarineResource
