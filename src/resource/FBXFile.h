#pragma once
// An FBX file turned into engine data. The bridge reads the file into its own
// records (node tree with baked per-take matrices, mesh records, material
// records). The records are the imported scene's plain meshes and materials
// and the bridge nodes become its node tree (the frames stay where the
// bridge baked them); from those the one builder makes the engine Object
// and, on the scene road, a tree of run-time nodes below its root node that
// mirrors the file's hierarchy and plays each take's baked motion.
//
// Two roads in: a "3D Object" of an .fbx file (Object::LoadFBX: no scene
// nodes), and the scene resource, which keeps this file alive for as long
// as it shows its nodes.

#include "resource/ObjectLoaderElements.h"
#include "resource/ImportedSceneFile.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineFBX {
class FBXBaseNode;
class FBXFile;
struct MaterialRecord;
struct MeshRecord;
} // namespace Tessarine::TessarineFBX

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class MaterialShadingState;
class Object;
class ObjectLayer;
class PolygonList;
class SubMaterial;
struct LoadPoint;

class FBXFile : public ImportedSceneFile {
public:
    FBXFile();
    ~FBXFile() override;

    // Reads the whole stream through the bridge (triangulating its meshes
    // when asked) and keeps the path, which guides the texture search; the
    // end time, frame rate and take names are copied after a good read.
    // False, with the bridge's log records, for a file it cannot read.
    bool Open(const std::string& path, Core::Stream& stream, bool triangulate);
    bool OpenFromMemory(const std::string& path, const void* data, int64_t size, bool triangulate);

    // The scene road: makes the object through the handler (built from this
    // file, registered with the handler under the path) and the node tree
    // below the root node. False without import properties or when the
    // handler makes no object.
    bool ImportScene(BaseObjectLoaderHandler* handler);

    int32_t GetNumMeshes() const;
    int32_t GetNumMaterials() const;
    const TessarineFBX::MeshRecord* GetMesh(int32_t index) const;
    const TessarineFBX::MaterialRecord* GetMaterial(int32_t index) const;

    // The mesh's points at the scene scale (z mirrored with flipZ) with the
    // weights of its skin clusters: one bone record per cluster, at most a
    // weight list's room of positive weights per point.
    void BuildPoints(LoadPoints& points, const TessarineFBX::MeshRecord& mesh, float scale, bool flipZ);
    // Fills the layer's polygon list from the mesh: corners on the points
    // (normals, up to four coordinate sets, the first colour set) and one
    // polygon of 3 or more corners per record, vertex instances welded
    // unless unweld. With flipZ (the points mirrored by BuildPoints) the
    // normals are mirrored and the corners listed backwards. The records are
    // the imported scene's meshes; the one builder makes them.
    void BuildPolygons(ObjectLayer* layer, PolygonList& list, const TessarineFBX::MeshRecord& mesh,
                       int32_t layerIndex, LoadPoint* points, bool unweld, bool flipUVs, bool flipZ);
    // Name, colour and textures of one sub-material.
    void FillMaterial(SubMaterial& subMaterial, const TessarineFBX::MaterialRecord& material,
                      BaseObjectLoaderHandler* handler);
    // The object's sub-materials, materials and one layer per mesh record.
    bool BuildObject(Object& object, BaseObjectLoaderHandler* handler) override;

    // The run-time nodes of the bridge node's subtree below the parent, in
    // the file's order; walked without recursion, so any depth is fine.
    void BuildNodes(const TessarineFBX::FBXBaseNode& bridgeNode, Scenegraph::Node* parent,
                    BaseObjectLoaderHandler* handler);
    // The 0-based position of the mesh among the mesh records (the last
    // match), -1 when absent.
    int32_t FindMeshIndex(const TessarineFBX::MeshRecord* mesh) const;

    double GetFrameRate() const { return m_frameRate; }
    double GetEndTime() const { return m_endTime; }
    const std::vector<std::string>& GetTakeNames() const { return m_takeNames; }
    // The bones of the mesh BuildPoints converted last.
    const std::deque<BoneRecord>& GetBoneRecords() const { return m_boneRecords; }
    const TessarineFBX::FBXFile* GetReader() const { return m_reader.get(); }
    // Why the last Open was refused (the library's message), empty when it read.
    std::string GetRefusal() const;

private:
    // End time, frame rate and take names of a good read.
    void CopyTakes();
    // Once a build: the file's unit, and the Scene Scale that shows it at
    // the size its author made it (one engine unit a metre) on this road.
    void ReportUnits(float sceneScale) const;
    // Set while the scene road builds (nodes placed); the object road
    // draws the meshes without their nodes.
    bool m_sceneRoad = false;
    std::unique_ptr<TessarineFBX::FBXFile> m_reader;
    double m_frameRate = 25.0;
    double m_endTime = 0.0;
    std::vector<std::string> m_takeNames;
    mutable std::unordered_map<const TessarineFBX::MeshRecord*, int32_t> m_meshIndex;
    // Weight entries point at these: a deque keeps them in place as it grows.
    std::deque<BoneRecord> m_boneRecords;
};

} // namespace Tessarine::TessarineResource
