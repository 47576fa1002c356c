#pragma once
// A Cinema 4D document turned into engine data. The bridge reads the file
// into its own model (node tree, polygon objects, material records); this
// class hands that over as the imported scene's plain meshes, materials and
// node tree (texture-tag projections worked out at the scene scale), from
// which the one builder makes the engine Object and, on the scene road, a
// tree of run-time nodes below its root node that mirrors the document's
// object hierarchy, with transform envelopes and keys taken from the
// document's tracks. The kinds only this library has (symmetry halves,
// effectors, splines, cloners, fracture pieces) and the cloners' links to
// their effectors are made here.
//
// Two roads in: a "3D Object" of a .c4d file (Object::LoadCinema4D: no
// scene nodes), and the scene resource, which keeps this file alive for as
// long as it shows its nodes.

#include "importscene/SceneMesh.h"
#include "resource/ImportedSceneFile.h"
#include "scenegraph/Node.h"
#include "scenegraph/rigs/SplineKnot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Scenegraph {
class Envelope;
}

namespace Tessarine::ImportedScene {
class UniqueNameSet;
struct Node;
} // namespace Tessarine::ImportedScene

namespace Tessarine::TessarineC4D {
class BaseNode;
class C4DFile;
class Mesh;
class SplineNode;
struct AnimTrack;
struct MaterialRecord;
} // namespace Tessarine::TessarineC4D

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class MaterialShadingState;
class Object;
class ObjectLayer;
class PolygonList;
struct LoadPoint;

class C4DFile : public ImportedSceneFile {
public:
    C4DFile();
    ~C4DFile() override;

    // Reads the whole stream through the bridge and keeps the path (which
    // guides the texture search). False, with the bridge's log record, for
    // a file that is not a scene or cannot be read.
    bool Open(const std::string& path, Core::Stream& stream);
    bool OpenFromMemory(const std::string& path, const void* data, int64_t size);

    // The scene road: makes the object through the handler (built from
    // this file, registered with the handler under the path) and the node
    // tree below the root node. False without import properties or when
    // the handler makes no object.
    bool ImportScene(BaseObjectLoaderHandler* handler);

    int32_t GetNumPolygonObjects() const;
    int32_t GetNumMaterials() const;
    const TessarineC4D::Mesh* GetPolygonObject(int32_t index) const;
    const TessarineC4D::MaterialRecord* GetMaterial(int32_t index) const;

    // Fills the layer's polygon list from a polygon object: corners on the
    // points (per-corner or projected UVs, normals, tangents) and one
    // polygon of 3 or more corners per record, vertex instances welded
    // unless unweld.
    void BuildPolygons(ObjectLayer* layer, PolygonList& list, const TessarineC4D::Mesh& mesh, int32_t layerIndex,
                       LoadPoint* points, bool unweld, bool flipUVs, BaseObjectLoaderHandler* handler);
    // The polygon object's point-level animation on the layer.
    void BuildPointAnimation(ObjectLayer* layer, const TessarineC4D::Mesh& mesh, BaseObjectLoaderHandler* handler);
    // The object's sub-materials, materials and one layer per polygon
    // object, each handed over as the imported scene's mesh.
    bool BuildObject(Object& object, BaseObjectLoaderHandler* handler) override;
    // The polygon object as the imported scene's mesh: points, polygons,
    // normals, the coordinates of its texture tags' projections (at the
    // scene scale, the points mirrored with flipZ as the layer holds them),
    // its polygons' materials, joint weights and point-level frames.
    void FillMesh(const TessarineC4D::Mesh& mesh, float scale, bool flipZ, ImportedScene::Mesh& plain);
    // The material record as the imported scene's material (made once).
    const ImportedScene::Material* GetPlainMaterial(const TessarineC4D::MaterialRecord* record);
    // Colour and textures of one sub-material.
    void FillMaterial(MaterialShadingState& state, const TessarineC4D::MaterialRecord& material,
                      BaseObjectLoaderHandler* handler);

    // The run-time nodes of the bridge node's subtree below the parent, in
    // the document's order; walked without recursion.
    void BuildNodes(const TessarineC4D::BaseNode& bridgeNode, Scenegraph::Node* parent,
                    BaseObjectLoaderHandler* handler);
    // Links the effectors each cloner and fracture of the tree names into
    // the "Effectors" input of its node (when it became a node with one).
    void LinkEffectors(const TessarineC4D::BaseNode& bridgeNode, BaseObjectLoaderHandler* handler);
    void LinkNamedEffectors(const std::string& linkName, const std::vector<std::string>& effectorNames,
                            BaseObjectLoaderHandler* handler);
    // The name itself when no node made so far carries it as its unique
    // path, else the first free name + "_N", N from 1.
    std::string MakeUniqueName(const std::string& name);
    // The envelope's value = the track's static value x factor; its keys
    // become keyframes at their times in seconds (the scene time the
    // imported-scene node runs its nodes on), and the end time follows the
    // last key.
    void CopyTrack(Scenegraph::Envelope& envelope, const TessarineC4D::AnimTrack& track, float factor);

    // A spline's control points: k records for k points, tangents for the
    // first min(t, k) of them; none for an empty spline.
    static std::vector<Scenegraph::SplineKnot> BuildSplineKnots(const TessarineC4D::SplineNode& spline, float scale);
    // The 0-based position of the mesh among the polygon objects (the last
    // match), -1 when absent.
    int32_t FindPolygonObjectIndex(const TessarineC4D::Mesh* mesh) const;

    float GetEndTime() const { return m_endTime; }
    const TessarineC4D::C4DFile* GetDocument() const { return m_document.get(); }
    // Why Open failed, for the caller's one record ("" after a success).
    std::string GetRefusal() const;

private:
    // The bridge node as the plain scene's node.
    void FillNode(const TessarineC4D::BaseNode& node, ImportedScene::Node& plain) const;

    std::unique_ptr<TessarineC4D::C4DFile> m_document;
    std::string m_readFailure; // the stream could not be read whole
    std::unique_ptr<ImportedScene::UniqueNameSet> m_uniqueNames;
    float m_endTime = 0.0f;
    std::unordered_map<const TessarineC4D::MaterialRecord*, std::unique_ptr<ImportedScene::Material>> m_plainMaterials;
};

} // namespace Tessarine::TessarineResource
