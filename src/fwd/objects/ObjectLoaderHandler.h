#pragma once
// The renderer's object loader handler: the readers of the object model ask
// it for everything they make, and it makes the renderer's own classes (GPU
// object layers, render meshes with their levels and blocks, morphs,
// point-level animations, point caches), puts index and vertex data
// into GPU buffers and keeps one shared cache of what was loaded from files:
// two users of the same object file or texture share one loaded copy. Paths
// match without regard to case, by the whole path or by file name and
// extension alone.
//
// One handler is current for the process: constructing one makes it current
// and its destructor clears that; Acquire gives the current one with one
// more reference, or makes one.
//
// A handle is the address of an entry's resource pointer: a reload that
// replaces the object in its entry reaches every holder of the handle.

#include "core/system/RefCounter.h"
#include "fwd/familybase/ObjectDefaultTexture.h"
#include "resource/BaseObjectLoaderHandler.h"

#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class LightNode;
}

namespace Tessarine::TessarineResource {
class MDDChunkAnimation;
class MorphNode;
class SplineDeformerNode;
}

namespace Tessarine::Fwd {

class Bone;
class CameraNode;
class MDDFile;
class MDDNode;
class ObjectNode;
class SplineNode;

class ObjectLoaderHandler : public TessarineResource::BaseObjectLoaderHandler {
public:
    using Object = TessarineResource::Object;
    using ObjectHandle = Object* const*;

    // A shared resource loaded from a file, with every path it was asked by.
    template <class T>
    struct Entry : public Core::RefCounter {
        ~Entry() override;
        bool HasPath(const std::string& path) const;
        // HasPath, or the path's file name and extension equal the key.
        bool Matches(const std::string& path) const;
        std::string m_key;
        std::vector<std::string> m_paths;
        T* m_resource = nullptr; // one reference
    };
    using ObjectEntry = Entry<Object>;
    using TextureEntry = Entry<D3D11::Texture>;
    using MDDEntry = Entry<MDDFile>;
    using MDDHandle = MDDFile* const*;
    using ChunkAnimationEntry = Entry<TessarineResource::MDDChunkAnimation>;
    using ChunkAnimationHandle = TessarineResource::MDDChunkAnimation* const*;

    static constexpr const char* kDefaultTextureName = kObjectDefaultTextureName;
    static constexpr const char* kDefaultNormalMapName = "_generated_default_normalmap_";

    ObjectLoaderHandler();
    ~ObjectLoaderHandler() override;

    static ObjectLoaderHandler* GetCurrent() { return s_current; }
    static ObjectLoaderHandler* Acquire();

    // ---- the readers' factories
    Object* CreateObject() override;
    TessarineResource::ObjectLayer* CreateObjectLayer(Object* object) override;
    TessarineResource::Mesh* CreateMesh(TessarineResource::ObjectLayer* layer) override;
    TessarineResource::SubdivisionLevel* CreateSubdivisionLevel() override;
    TessarineResource::MeshGeometry* CreateMeshGeometry(TessarineResource::Mesh* mesh,
                                                       TessarineResource::SubdivisionLevel* level) override;
    TessarineResource::Material* CreateMaterial() override;
    TessarineResource::SubMaterial* CreateSubMaterial() override;
    TessarineResource::BaseMorph* CreateMorph() override;
    Core::BaseIndexBuffer* CreateIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count) override;
    Core::BaseVertexBuffer* CreateVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count,
                                               uint32_t stride) override;
    MeshBufferMakers GetMeshBufferMakers() const override;
    TessarineResource::PointLevelAnimation* CreatePointLevelAnimation() override;
    ObjectNode* CreateObjectNode();
    TessarineResource::MorphNode* CreateMorphNode() override;
    TessarineResource::SplineDeformerNode* CreateSplineDeformerNode() override;
    MDDFile* CreateMDDFile();
    MDDNode* CreateMDDNode();
    SplineNode* CreateSplineNode();
    // A renderer light (lights/LightNode), made by the factory the lights
    // install; null without one.
    Scenegraph::LightNode* CreateLightNode();
    CameraNode* CreateCameraNode();
    Bone* CreateBoneNode();
    // Cloners, MoGraph effectors and fracture nodes of imported scenes: the
    // renderer's run-time classes. A kind without a run-time class yet
    // answers null, and such scene nodes get no copy.
    virtual Scenegraph::Node* CreateClonerNode();
    virtual Scenegraph::Node* CreatePlainEffectorNode();
    virtual Scenegraph::Node* CreateTargetEffectorNode();
    virtual Scenegraph::Node* CreateRandomiseEffectorNode();
    virtual Scenegraph::Node* CreateSineEffectorNode() { return nullptr; }
    virtual Scenegraph::Node* CreateKillBoxEffectorNode();
    virtual Scenegraph::Node* CreateFractureNode();

    // ---- textures (each result carries one reference for the caller)
    Core::BaseTexture* GetDefaultTexture() override;
    Core::BaseTexture* GetDefaultNormalMap() override;
    // A texture an object file names, resolved against the object's folder
    // and the search folders, a ".dds" file preferred; null (with a load
    // error) when it cannot be found or loaded.
    Core::BaseTexture* LoadObjectTexture(const std::string& name, bool normalMap,
                                         const std::string& objectName) override;
    // Never null: a name that cannot be loaded gives the default texture.
    Core::BaseTexture* LoadTexture(const std::string& name) override;
    // A full mip chain for every loaded texture of one level larger than
    // 4 × 4 (block-compressed ones and ones with an unordered-access view
    // are left as they are).
    void GenerateTextureMipMaps();

    // ---- objects
    // The handle of the first matching entry, or null; never loads.
    ObjectHandle FindObject(const std::string& path) const;
    // The handle of the loaded object (one reference on its entry for the
    // caller), or null. With a project archive or search folders a matching
    // entry is shared without reading; with plain files it is loaded again
    // into the same entry.
    ObjectHandle LoadObject(const std::string& path, uint32_t flags);
    ObjectHandle AddObject(Object* object, const std::string& name);
    // One more use of the entry holding the loaded object: its handle, or
    // null when no entry holds it.
    ObjectHandle AcquireObject(const Object* object);
    // Gives back one holder; the last one removes the entry and the object.
    void ReleaseObject(ObjectHandle handle);

    // The readers' interface over the handles.
    Object* FindLoadedObject(const std::string& path) override;
    Object* LoadObject(const std::string& path) override;
    void AddLoadedObject(Object* object, const std::string& path) override;
    void ReleaseLoadedObject(Object* object) override;

    // ---- point caches, shared like objects: ".mddopt" reads the optimised
    // form, any other path an MDD file; the GPU buffer is made by the load.
    MDDHandle FindMDDFile(const std::string& path) const;
    MDDHandle LoadMDDFile(const std::string& path);
    void ReleaseMDDFile(MDDHandle handle);
    uint32_t GetMDDEntryCount() const { return uint32_t(m_mddFiles.size()); }
    // Chunk animations (".mddchk"), shared the same way.
    ChunkAnimationHandle LoadMDDChunkAnimation(const std::string& path);
    void ReleaseMDDChunkAnimation(ChunkAnimationHandle handle);
    uint32_t GetChunkAnimationEntryCount() const { return uint32_t(m_chunkAnimations.size()); }

    // ---- scene readers: object nodes are the renderer's, point caches its
    // shared entries.
    // Besides object and point-cache nodes: the renderer's cameras,
    // lights, splines, effectors and fracture nodes by the scene-graph type
    // ids of those kinds.
    Scenegraph::Node* CreateSceneNode(uint32_t typeId) override;
    bool IsSceneEffectorNode(const Scenegraph::Node* node) const override;
    void SetSceneEffectorValues(Scenegraph::Node* node, const TessarineResource::SceneEffectorValues& values) override;
    void SetSceneClonerValues(Scenegraph::Node* node, const TessarineResource::SceneClonerValues& values) override;
    void SetSceneNodeObject(Scenegraph::Node* node, Object* object, int32_t layerNumber) override;
    void SetSceneNodeSkeletonRoot(Scenegraph::Node* objectNode, Scenegraph::Node* root) override;
    void SetSceneNodeStoredBindMatrices(Scenegraph::Node* objectNode, bool use) override;
    TessarineResource::MDDFile* FindLoadedMDD(const std::string& path) override;
    TessarineResource::MDDFile* LoadMDD(const std::string& path) override;
    void ReleaseMDD(TessarineResource::MDDFile* file) override;
    void SetSceneNodeMDD(TessarineResource::MDDNode* node, TessarineResource::MDDFile* file) override;
    // A new run-time node for a node of an imported scene, with its
    // settings, animation and object (one more use of the shared entry)
    // copied; its children and the links to other nodes are not copied.
    // Cameras and lights become the renderer's cameras and lights,
    // splines and point-cache nodes the renderer's own; a LightWave camera
    // or light stays one (the camera sharing its zoom track and keeping its
    // frame size). Null for a kind this handler cannot make.
    Scenegraph::Node* CopySceneNode(Scenegraph::Node* node);
    // The empty run-time node the copy of the scene node starts from, or
    // null; the narrower kinds are tested before the broader ones.
    Scenegraph::Node* CreateCopyTarget(Scenegraph::Node* node);

    void AddLoadError(const std::string& text) override { m_errors.push_back(text); }
    void ClearLoadErrors() override { m_errors.clear(); }
    const std::vector<std::string>& GetErrors() const { return m_errors; }
    uint32_t GetObjectEntryCount() const { return uint32_t(m_objects.size()); }
    uint32_t GetTextureEntryCount() const { return uint32_t(m_textures.size()); }
    const ObjectEntry* GetObjectEntry(uint32_t i) const { return i < m_objects.size() ? m_objects[i] : nullptr; }

    // The normalised form of a texture name an object file stores: a
    // backslash after a bare drive letter c: to g:, '/' made '\'.
    static std::string NormaliseTextureName(const std::string& name);
    // Whether loads share without reading: a project archive is current or
    // a search folder is registered.
    static bool IsSharedFileMode();

private:
    TextureEntry* FindTextureEntry(const std::string& path) const;
    Core::BaseTexture* MakeDefault(const char* name, uint32_t pixel);
    // Appends an entry holding the texture (the creator's reference) and
    // returns the texture with one more reference for the caller.
    Core::BaseTexture* AddTextureEntry(const std::string& key, D3D11::Texture* texture);
    D3D11::Texture* LoadTextureFile(const std::string& path);

    static ObjectLoaderHandler* s_current;

    std::vector<std::string> m_errors;
    std::vector<ObjectEntry*> m_objects;
    std::vector<TextureEntry*> m_textures;
    std::vector<MDDEntry*> m_mddFiles;
    std::vector<ChunkAnimationEntry*> m_chunkAnimations;
};

} // namespace Tessarine::Fwd
