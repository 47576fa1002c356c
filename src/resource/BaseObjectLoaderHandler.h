#pragma once
// The one interface through which object readers get everything they make:
// objects, layers, meshes, levels, geometries, materials, GPU buffers and
// textures. The render pipeline implements it, so that its run-time
// subclasses are what gets built; tests implement it with a recorder. The
// handler also carries the import options of the load in progress.
//
// Every create operation returns a new object with one reference (or null),
// which the caller stores or releases. The texture operations return a
// texture with one reference for the caller, or null.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class BaseIndexBuffer;
class BaseTexture;
class BaseVertexBuffer;
} // namespace Tessarine::Core

namespace Tessarine::Scenegraph {
class Bone;
class Envelope;
class Node;
} // namespace Tessarine::Scenegraph

namespace Tessarine::TessarineResource {

class BaseMorph;
struct LwsSceneObject;
class MDDFile;
class MDDNode;
struct LwsSplineEntry;
class Material;
class MorphNode;
class SplineDeformerNode;
class Mesh;
class MeshGeometry;
class Object;
class ObjectImportProperties;
class ObjectLayer;
class PointLevelAnimation;
class SubMaterial;
class SubdivisionLevel;

// The bones a scene hangs below the nodes of one layer of an object: the
// 1-based layer number and every Bone below the first such node, depth
// first (parents before their children).
struct SceneLayerBones {
    int32_t m_layerNumber = 0;
    std::vector<Scenegraph::Bone*> m_bones; // the scene's nodes
};

// The settings of an effector of an imported scene, as the importer hands
// them to the effector node the handler made: the effector envelopes'
// values (position, rotation, scale), space, falloff mode and its linear
// axis, the "Falloff" value, falloff size and the active-channel bits
// (position 1, rotation 2, scale 4).
struct SceneEffectorValues {
    float m_position[3] = {0, 0, 0};
    float m_rotation[3] = {0, 0, 0};
    float m_scale[3] = {0, 0, 0};
    int32_t m_space = 0;
    int32_t m_falloffMode = 0;
    int32_t m_linearFalloffAxis = 0;
    float m_falloff = 1.0f;
    float m_falloffSize[3] = {1, 1, 1};
    int32_t m_activeChannels = 0;
};

// The settings of a cloner of an imported scene, as the importer hands them
// to the cloner node the handler made: the clone mode, grid type and node
// spawn mode words, the "Num Clones" value, and the grid counts and sizes.
struct SceneClonerValues {
    int32_t m_mode = 0;
    int32_t m_gridType = 0;
    int32_t m_spawnMode = 1;
    float m_numClones = 0.5f;
    float m_gridCount[3] = {1, 1, 1};
    float m_gridSize[3] = {1, 1, 1};
};

class BaseObjectLoaderHandler : public Core::RefCounter {
public:
    BaseObjectLoaderHandler() = default;
    ~BaseObjectLoaderHandler() override = default;

    virtual Object* CreateObject() = 0;
    virtual ObjectLayer* CreateObjectLayer(Object* object) = 0;
    virtual Mesh* CreateMesh(ObjectLayer* layer) = 0;
    virtual SubdivisionLevel* CreateSubdivisionLevel() = 0;
    virtual MeshGeometry* CreateMeshGeometry(Mesh* mesh, SubdivisionLevel* level) = 0;
    virtual Material* CreateMaterial() = 0;
    virtual SubMaterial* CreateSubMaterial() = 0;
    virtual BaseMorph* CreateMorph() = 0;
    // Adopts count 32-bit indices, 4 bytes each (the block the buffer then
    // holds as its data, not copied).
    virtual Core::BaseIndexBuffer* CreateIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count) = 0;
    // Adopts count x stride bytes of vertex data.
    virtual Core::BaseVertexBuffer* CreateVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count,
                                                       uint32_t stride) = 0;
    // Makers of the same two buffers that need no handler, for a scene
    // layer's render meshes made when they are first read rather than with
    // the layer (ObjectLayer::MakeDeferredMeshes): a handler that gives them
    // has its layers keep what their meshes are made of instead. Without
    // them (the default) the meshes are made with the layer.
    struct MeshBufferMakers {
        Core::BaseIndexBuffer* (*m_index)(std::unique_ptr<uint8_t[]> indices, uint32_t count) = nullptr;
        Core::BaseVertexBuffer* (*m_vertex)(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t stride) = nullptr;
    };
    virtual MeshBufferMakers GetMeshBufferMakers() const { return {}; }
    virtual Core::BaseTexture* GetDefaultTexture() = 0;
    virtual Core::BaseTexture* GetDefaultNormalMap() = 0;
    virtual Core::BaseTexture* LoadObjectTexture(const std::string& name, bool normalMap,
                                                 const std::string& objectPath) = 0;
    // A name it cannot load, or an empty one, gives the default texture.
    virtual Core::BaseTexture* LoadTexture(const std::string& path) = 0;
    virtual Object* FindLoadedObject(const std::string& path) = 0;
    virtual Object* LoadObject(const std::string& path) = 0;
    // An object a scene names (its record's resolved name), with the bones
    // the scene placed below each of its layers, one entry a layer number.
    // The base loads the resolved name.
    virtual Object* LoadObject(const LwsSceneObject& record, const std::vector<SceneLayerBones>& boneLists);
    virtual void AddLoadedObject(Object* object, const std::string& path) = 0;
    virtual void ReleaseLoadedObject(Object* object) = 0;
    virtual PointLevelAnimation* CreatePointLevelAnimation() = 0;
    // Scene nodes of the scene readers; the render pipeline makes its
    // run-time kinds, this level the plain ones.
    virtual MorphNode* CreateMorphNode();
    virtual SplineDeformerNode* CreateSplineDeformerNode();
    virtual void AddLoadError(const std::string& text) = 0;
    virtual void ClearLoadErrors() = 0;
    virtual void OnLoadFinished() {}

    // ---- scene readers
    // A new node of the renderer's class for the type id (object nodes,
    // point-cache nodes, morph and spline deformer nodes), or null when there
    // is no such class. The base makes the point-cache node only.
    virtual Scenegraph::Node* CreateSceneNode(uint32_t typeId);
    // Shows the object (null: none) on a node made for objects, at the
    // 1-based layer number (the layer whose id is one less).
    virtual void SetSceneNodeObject(Scenegraph::Node* node, Object* object, int32_t layerNumber);
    // Effector nodes of imported scenes (the node kinds of the type ids
    // CreateSceneNode makes for effectors): whether the node is one, and its
    // settings. The base makes none.
    virtual bool IsSceneEffectorNode(const Scenegraph::Node* node) const;
    virtual void SetSceneEffectorValues(Scenegraph::Node* node, const SceneEffectorValues& values);
    // Cloner nodes of imported scenes (made by CreateSceneNode for the
    // cloner type id): their settings. The base makes none and does nothing.
    virtual void SetSceneClonerValues(Scenegraph::Node* node, const SceneClonerValues& values);
    // Makes the node (of another item) the root under which a node made for
    // objects looks for its bones when nothing else names one. The base
    // has no such node and does nothing.
    virtual void SetSceneNodeSkeletonRoot(Scenegraph::Node* objectNode, Scenegraph::Node* root);
    // Tells a node made for objects that its layer's skin-bone records carry
    // the file's own bind matrices (FBX clusters) to bind its bones with.
    // The base has no such node and does nothing.
    virtual void SetSceneNodeStoredBindMatrices(Scenegraph::Node* objectNode, bool use);
    // Point caches named by scenes, shared like objects. LoadMDD gives the
    // cache with one reference for the caller (ReleaseMDD gives it back).
    virtual MDDFile* FindLoadedMDD(const std::string& path);
    virtual MDDFile* LoadMDD(const std::string& path);
    virtual void ReleaseMDD(MDDFile* file);
    // Plays a cache this handler loaded on a point-cache node.
    virtual void SetSceneNodeMDD(MDDNode* node, MDDFile* file);
    // A morph node's weight envelope of the named target (added when
    // missing), or null when the renderer has no morph node.
    virtual Scenegraph::Envelope* AddSceneMorphTarget(Scenegraph::Node* morphNode, const std::string& name);
    // Hands a spline deformer node its control points (spline nodes linked)
    // and length mode once a scene is linked.
    virtual void SetSceneSplineControls(Scenegraph::Node* deformer, const LwsSplineEntry* entries, uint32_t count,
                                        int32_t lengthMode);

    // Fills an empty object from a path: the ".dob" file of the same drive,
    // folder and base name first, else the source by its lower-cased
    // extension. The handler's object load runs this on the objects it
    // creates.
    bool FillObject(Object* object, const std::string& path);
    // Why the last FillObject was refused, as the format's reader says it;
    // empty when it was not, or the reader gave no reason.
    const std::string& GetLastLoadFailure() const { return m_lastLoadFailure; }

    ObjectImportProperties* GetImportProperties() const { return m_importProperties; }
    void SetImportProperties(ObjectImportProperties* properties) { m_importProperties = properties; }

private:
    ObjectImportProperties* m_importProperties = nullptr; // not owned
    std::string m_lastLoadFailure;
};

// Texture search: turns a texture name stored in a model or scene file into
// a file the engine can open.

// The resolved path, or empty when no candidate exists. A hit with the
// replacement extension wins over the name as written.
std::string ResolveTexturePath(const std::string& texturePath, const std::string& objectPath,
                               const std::string& replacementExtension);
std::string FindTextureFile(const std::string& texturePath, const std::string& objectPath);
// The textures of one material of a model that failed to load: each one
// for which no file can be found is named once, in a warning naming the
// model, the material and the file (the material is drawn without it).
class MissingTextureReport {
public:
    MissingTextureReport(const std::string& objectPath, const std::string& materialName)
        : m_objectPath(objectPath), m_materialName(materialName)
    {
    }
    void Failed(const std::string& texturePath);

private:
    std::string m_objectPath;
    std::string m_materialName;
    std::vector<std::string> m_named;
};
// "\a\b\c\" gives "\a\b\"; a folder of one piece or none gives "\".
std::string GetParentFolder(const std::string& folder);
std::string GetPathFolder(const std::string& path);
std::string GetPathDrive(const std::string& path);
// The engine's file stream opens it read-only and the path has a folder.
bool IsResolvedFile(const std::string& path);

// The reader the object loader gives a path to, by its extension (a ".dob"
// beside the file is tried first whatever it is), and its name in records.
enum class ObjectFormat { Obj, Cinema4D, Fbx, Svg, LightWave };
ObjectFormat ObjectFormatOf(const std::string& path);
const char* ObjectFormatName(ObjectFormat format);
// Why the LightWave reader, which every path of no other format goes to,
// is not given the file (it cannot be opened, or it holds no LightWave
// object: then which road reads its extension); empty when it is.
std::string RefuseAsLightWave(const std::string& path);

} // namespace Tessarine::TessarineResource
