/*
 * Keeps lists of loaded objects, textures, MDD files and chunk animations, and builds the node and
 * resource classes that loaders and scene readers fill. Apart from textures, a resource is shared
 * through a handle: the address of the resource pointer inside a reference-counted list entry, so
 * a reload can swap the resource under its holders. Loading or acquiring adds a reference to the
 * entry, and the matching release gives it back. Textures are returned as plain pointers that
 * carry a reference for the caller. The scene functions create nodes by type id, give them values
 * and resources from these lists, and copy them.
 */
#include "fwd/objects/ObjectLoaderHandler.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/rigs/Bone.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/ClonerNode.h"
#include "fwd/cloners/FractureMoNode.h"
#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwd/cloners/TargetMoEffectorNode.h"
#include "fwd/objects/MDDFile.h"
#include "fwd/objects/MDDNode.h"
#include "fwd/objects/Mesh.h"
#include "fwd/objects/MeshGeometry.h"
#include "fwd/deformers/MorphNode.h"
#include "fwd/objects/LightFactory.h"
#include "fwd/objectbase/ObjectAnimationBuffers.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objects/PointLevelAnimation.h"
#include "fwd/deformers/SplineDeformerNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/objects/SubdivisionLevel.h"
#include "fwd/objectbase/ObjectLoaderProvider.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MemoryPages.h"
#include "resource/MDDNode.h"
#include "resource/Material.h"
#include "resource/MorphNode.h"
#include "resource/Object.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/SubMaterial.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kObjectLoaderHandlerSource = "ObjectLoaderHandler";

// Ignores case but not the kind of slash: "Tex\A.dds" equals "tex\a.DDS", while "tex/a.dds"
// differs from both. Paths written with different separators therefore count as different paths
// here.
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// File name and extension of a path, without drive and folder.
std::string FileNameOf(const std::string& path)
{
    std::string drive, folder, name, extension;
    Core::SplitPath(path, drive, folder, name, extension);
    return name + extension;
}

// GPU index data that keeps the reader's copy.
class GpuIndexBuffer final : public D3D11::IndexBuffer {};

// Joins two or three strings into a message. A format with only two %s leaves c unused, which
// printf formatting permits. Text beyond 4095 characters is cut off, and the result stays
// terminated.
std::string Printf(const char* format, const std::string& a, const std::string& b, const std::string& c = "")
{
    char text[4096];
    std::snprintf(text, sizeof(text), format, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// The last entry of the list that matches the path, shared or loaded again
// into it (plain files on disk), or a new entry; its handle carries one
// reference for the caller. `load` makes the resource with one reference,
// or null.
template <class T, class Load>
T* const* LoadShared(std::vector<ObjectLoaderHandler::Entry<T>*>& list, const std::string& path, Load load)
{
    ObjectLoaderHandler::Entry<T>* entry = nullptr;
    // Searches from the back, so that among several matching entries the one added last is used.
    // FindShared searches from the front and can return a different entry when a file name occurs
    // twice in the list.
    for (auto it = list.rbegin(); it != list.rend() && !entry; ++it)
        if ((*it)->Matches(path)) entry = *it;
    if (entry) {
        // The entry may have matched by file name alone. Recording the new path lets HasPath find
        // it directly next time.
        if (!entry->HasPath(path)) entry->m_paths.push_back(path);
        // With an open zip file or search folders the existing resource is handed out without
        // calling load. Otherwise the file is read again below, even though an entry exists.
        if (ObjectLoaderHandler::IsSharedFileMode()) {
            entry->AddRef();
            return &entry->m_resource;
        }
    }
    // Loading comes before the entry's resource is touched, so a failed load leaves earlier
    // holders with the resource they had and adds no reference.
    T* resource = load();
    if (!resource) return nullptr;
    if (entry) {
        // Only the pointer inside the entry changes, so the handles given out earlier now lead to
        // the new resource. A plain pointer read from a handle before this point is no longer kept
        // alive by the entry. Loading the same disk file twice gives one entry with two references
        // and the second resource in it.
        if (entry->m_resource) entry->m_resource->Release();
        entry->m_resource = resource;
        entry->AddRef();
        return &entry->m_resource;
    }
    entry = new ObjectLoaderHandler::Entry<T>(); // its one reference is the caller's
    entry->m_key = FileNameOf(path);
    entry->m_paths.push_back(path);
    entry->m_resource = resource;
    list.push_back(entry);
    // The entry is allocated on its own and the list holds only its pointer, so this address stays
    // valid when the list grows or other entries are erased.
    return &entry->m_resource;
}

// Gives back one holder of the entry of the handle; the last one takes the
// entry out of the list and destroys it with its resource.
template <class T>
void ReleaseShared(std::vector<ObjectLoaderHandler::Entry<T>*>& list, T* const* handle)
{
    // Entries are recognised by the address of their resource pointer, not by the resource. A
    // handle that belongs to no entry, null included, finds nothing and is ignored.
    auto it = std::find_if(list.begin(), list.end(), [&](auto* entry) { return &entry->m_resource == handle; });
    if (it == list.end()) return;
    ObjectLoaderHandler::Entry<T>* entry = *it;
    // The entry has to leave the list before its last reference goes, because Release then
    // destroys it and the list would keep a dangling pointer. With two references, the first call
    // only lowers the count and the second erases the entry.
    if (entry->GetRefCount() == 1) list.erase(it);
    entry->Release();
}

// Returns the first match without adding a reference, so the handle lasts only as long as somebody
// else holds the entry. Null means that no entry matches.
template <class T>
T* const* FindShared(const std::vector<ObjectLoaderHandler::Entry<T>*>& list, const std::string& path)
{
    for (auto* entry : list)
        if (entry->Matches(path)) return &entry->m_resource;
    return nullptr;
}

} // namespace

// The entry owns one reference to its resource and gives it back here. Holders of the entry don't
// own the resource themselves.
template <class T>
ObjectLoaderHandler::Entry<T>::~Entry()
{
    if (m_resource) m_resource->Release();
}

template <class T>
bool ObjectLoaderHandler::Entry<T>::HasPath(const std::string& path) const
{
    return std::any_of(m_paths.begin(), m_paths.end(), [&](const std::string& p) { return SameText(p, path); });
}

// Matches any recorded path, or else the bare file name against the key. An entry loaded from
// c:\a\tree.obj has the key tree.obj and so also matches d:\b\TREE.OBJ: files of the same name in
// different folders share one entry.
template <class T>
bool ObjectLoaderHandler::Entry<T>::Matches(const std::string& path) const
{
    return HasPath(path) || SameText(FileNameOf(path), m_key);
}

// The template's member functions are defined in this source file, so they are instantiated here
// for the four resource types that the lists hold. An entry for a further type needs its own line.
template struct ObjectLoaderHandler::Entry<TessarineResource::Object>;
template struct ObjectLoaderHandler::Entry<D3D11::Texture>;
template struct ObjectLoaderHandler::Entry<MDDFile>;
template struct ObjectLoaderHandler::Entry<TessarineResource::MDDChunkAnimation>;

ObjectLoaderHandler* ObjectLoaderHandler::s_current = nullptr;

namespace {

// The rooms below the objects (the image planes' default texture) reach the
// handler through the core; installed beside the handler's own code.
class LoaderHandlerProvider final : public ObjectLoaderProvider {
public:
    // The reference that Acquire adds or creates passes on to the caller.
    TessarineResource::BaseObjectLoaderHandler* AcquireHandler() override { return ObjectLoaderHandler::Acquire(); }
};

LoaderHandlerProvider g_loaderHandlerProvider;

} // namespace

// The newest handler becomes the current one, which is how Acquire finds it again without storing
// it itself.
ObjectLoaderHandler::ObjectLoaderHandler() { s_current = this; }

// Gives up one reference for each entry left in the lists.
ObjectLoaderHandler::~ObjectLoaderHandler()
{
    for (ObjectEntry* entry : m_objects) entry->Release();
    for (TextureEntry* entry : m_textures) entry->Release();
    for (MDDEntry* entry : m_mddFiles) entry->Release();
    for (ChunkAnimationEntry* entry : m_chunkAnimations) entry->Release();
    m_objects.clear();
    m_textures.clear();
    m_mddFiles.clear();
    m_chunkAnimations.clear();
    // Constructing another handler replaces s_current, so it is cleared only if it still points to
    // this one. Clearing it regardless would hide a newer handler from Acquire.
    if (s_current == this) s_current = nullptr;
}

// Returns the current handler with one more reference, or a new one whose first reference is the
// caller's. Either way the caller has one reference to give back.
ObjectLoaderHandler* ObjectLoaderHandler::Acquire()
{
    if (s_current) {
        s_current->AddRef();
        return s_current;
    }
    return new ObjectLoaderHandler();
}

// Tells LoadShared whether a matching entry may be reused as it is. A zip file or search folders
// turn reuse on; plain files on disk are read again at each load.
bool ObjectLoaderHandler::IsSharedFileMode() { return Core::g_currentZipFile != nullptr || Core::HasSearchFolders(); }

// ---- factories

TessarineResource::Object* ObjectLoaderHandler::CreateObject() { return new Object(); }

// Like the other factories here, returns a class of this renderer through the resource library's
// base type, so that shared loading code can fill it without knowing the concrete class.
TessarineResource::ObjectLayer* ObjectLoaderHandler::CreateObjectLayer(Object* object) { return new ObjectLayer(object); }

TessarineResource::Mesh* ObjectLoaderHandler::CreateMesh(TessarineResource::ObjectLayer* layer)
{
    return new Mesh(layer);
}

TessarineResource::SubdivisionLevel* ObjectLoaderHandler::CreateSubdivisionLevel()
{
    return new SubdivisionLevel();
}

TessarineResource::MeshGeometry* ObjectLoaderHandler::CreateMeshGeometry(TessarineResource::Mesh*,
                                                                         TessarineResource::SubdivisionLevel*)
{
    return new MeshGeometry();
}

TessarineResource::Material* ObjectLoaderHandler::CreateMaterial() { return new TessarineResource::Material(); }

TessarineResource::SubMaterial* ObjectLoaderHandler::CreateSubMaterial() { return new TessarineResource::SubMaterial(); }

TessarineResource::BaseMorph* ObjectLoaderHandler::CreateMorph() { return new Morph(); }

TessarineResource::PointLevelAnimation* ObjectLoaderHandler::CreatePointLevelAnimation()
{
    return new PointLevelAnimation();
}

ObjectNode* ObjectLoaderHandler::CreateObjectNode() { return new ObjectNode(); }

TessarineResource::MorphNode* ObjectLoaderHandler::CreateMorphNode() { return new MorphNode(); }

TessarineResource::SplineDeformerNode* ObjectLoaderHandler::CreateSplineDeformerNode()
{
    return new SplineDeformerNode();
}

MDDFile* ObjectLoaderHandler::CreateMDDFile() { return new MDDFile(); }

MDDNode* ObjectLoaderHandler::CreateMDDNode() { return new MDDNode(); }

SplineNode* ObjectLoaderHandler::CreateSplineNode() { return new SplineNode(); }

// The concrete light class comes from whichever factory is installed. Without one the result is
// null, and CreateSceneNode and CreateCopyTarget pass that null on to their callers.
Scenegraph::LightNode* ObjectLoaderHandler::CreateLightNode()
{
    LightFactory* factory = LightFactory::Installed();
    return factory ? factory->CreateLightNode() : nullptr;
}

CameraNode* ObjectLoaderHandler::CreateCameraNode() { return new CameraNode(); }

Bone* ObjectLoaderHandler::CreateBoneNode() { return new Bone(); }

namespace {

// Takes ownership of an index block with four bytes per index, so 36 indices make 144 bytes.
// Without a render device, or with no indices, no GPU creation is scheduled and the buffer only
// holds the data.
Core::BaseIndexBuffer* MakeMeshIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count)
{
    auto* buffer = new GpuIndexBuffer();
    // A render mesh's buffers are uploaded when its blocks are first drawn
    // (MeshGeometry): a mesh that only its layer draws never holds them on
    // the GPU. The reader's block stays with the buffer, as bytes.
    if (D3D11::RenderDevice::GetInstance() && count > 0) buffer->DeferCreate(count * 4);
    buffer->SetOwnedData(indices.release(), size_t(count) * 4);
    return buffer;
}

// Takes ownership of the vertex block. For example, 100 vertices with a stride of 32 make a block
// of 3200 bytes, and that size is used both for the deferred GPU buffer and for the kept copy.
Core::BaseVertexBuffer* MakeMeshVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t stride)
{
    auto* buffer = new D3D11::VertexBuffer();
    // Uploaded when the mesh's blocks are first drawn, as the index buffer.
    // The block holds count * stride bytes (the stream builders' and the
    // record reader's blocks).
    if (D3D11::RenderDevice::GetInstance() && count > 0 && stride > 0) buffer->DeferCreate(count * stride);
    buffer->SetOwnedData(data.release(), size_t(count) * stride);
    return buffer;
}

} // namespace

Core::BaseIndexBuffer* ObjectLoaderHandler::CreateIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count)
{
    return MakeMeshIndexBuffer(std::move(indices), count);
}

Core::BaseVertexBuffer* ObjectLoaderHandler::CreateVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count,
                                                                uint32_t stride)
{
    return MakeMeshVertexBuffer(std::move(data), count, stride);
}

// Hands out the plain functions behind CreateIndexBuffer and CreateVertexBuffer. They use no
// handler state, so buffers can be made through these pointers without a handler object, with the
// same result.
TessarineResource::BaseObjectLoaderHandler::MeshBufferMakers ObjectLoaderHandler::GetMeshBufferMakers() const
{
    return {&MakeMeshIndexBuffer, &MakeMeshVertexBuffer};
}

// ---- textures

ObjectLoaderHandler::TextureEntry* ObjectLoaderHandler::FindTextureEntry(const std::string& path) const
{
    for (TextureEntry* entry : m_textures)
        if (entry->HasPath(path)) return entry;
    return nullptr;
}

// Creates a 1x1 texture on the first request and lists it under its name, where later calls find
// it. The pixel reads as 0xAARRGGBB, which in little-endian memory is the B8G8R8A8 order. A
// returned texture carries one reference for the caller; if creation fails nothing is listed, so
// the next call tries again.
Core::BaseTexture* ObjectLoaderHandler::MakeDefault(const char* name, uint32_t pixel)
{
    if (TextureEntry* entry = FindTextureEntry(name)) {
        if (!entry->m_resource) return nullptr;
        entry->m_resource->AddRef();
        return entry->m_resource;
    }
    auto* texture = new D3D11::Texture();
    if (!texture->Create(1, 1, 1, Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, &pixel, 4, Platform::Gpu::Format(0),
                         false, Platform::Gpu::Format(0))) {
        texture->Release();
        return nullptr;
    }
    texture->SetName(name);
    return AddTextureEntry(name, texture);
}

// Expects a texture with a single reference from its creator. The entry takes that one over and a
// second is added for the caller, so the texture outlives either of them alone.
Core::BaseTexture* ObjectLoaderHandler::AddTextureEntry(const std::string& key, D3D11::Texture* texture)
{
    auto* entry = new TextureEntry();
    entry->m_key = key;
    entry->m_paths.push_back(key);
    entry->m_resource = texture; // the creator's reference becomes the entry's
    m_textures.push_back(entry);
    texture->AddRef();
    return texture;
}

Core::BaseTexture* ObjectLoaderHandler::GetDefaultTexture() { return MakeDefault(kDefaultTextureName, 0xFFFFFFFFu); }

Core::BaseTexture* ObjectLoaderHandler::GetDefaultNormalMap() { return MakeDefault(kDefaultNormalMapName, 0x80FF80FFu); }

// Returns an unlisted texture with one reference, which AddTextureEntry or an existing entry then
// takes over. A failed load is logged and returns null.
D3D11::Texture* ObjectLoaderHandler::LoadTextureFile(const std::string& path)
{
    auto* texture = new D3D11::Texture();
    if (texture->LoadFromFile(path)) {
        texture->SetName(path);
        return texture;
    }
    TESS_LOG(2, kObjectLoaderHandlerSource, "false") << "unable to load texture: " << path;
    texture->Release();
    return nullptr;
}

// Falls back to the default texture for an empty name or a file that can't be loaded, whereas
// LoadObjectTexture returns null in those cases. The fallback isn't listed under the failed name,
// so asking for that name again tries the file again.
Core::BaseTexture* ObjectLoaderHandler::LoadTexture(const std::string& name)
{
    if (TextureEntry* entry = FindTextureEntry(name); entry && entry->m_resource) {
        entry->m_resource->AddRef();
        return entry->m_resource;
    }
    // The default names stand for generated textures, not files, so they have to be caught before
    // the name is tried as a path.
    if (name == kDefaultTextureName) return GetDefaultTexture();
    if (name == kDefaultNormalMapName) return GetDefaultNormalMap();
    D3D11::Texture* texture = name.empty() ? nullptr : LoadTextureFile(name);
    if (!texture) return GetDefaultTexture();
    return AddTextureEntry(name, texture);
}

// Only textures with a single mip level are processed; those that already have a chain keep it.
// Entries without a texture are skipped.
void ObjectLoaderHandler::GenerateTextureMipMaps()
{
    for (TextureEntry* entry : m_textures)
        if (D3D11::Texture* texture = entry->m_resource; texture && texture->GetDesc().MipLevels == 1)
            texture->GenerateMips(UINT32_MAX);
}

// Turns forward slashes into backslashes and puts the missing separator after a drive letter from
// c to g: "c:foo/bar.png" becomes "c:\foo\bar.png". Other drive letters get only the slash change.
// The length test comes first because the check reads the third character.
std::string ObjectLoaderHandler::NormaliseTextureName(const std::string& name)
{
    const bool bareDrive =
        name.size() >= 3 && name[1] == ':' && std::strchr("cdefgCDEFG", name[0]) && name[2] != '\\' && name[2] != '/';
    std::string out = bareDrive ? name.substr(0, 2) + '\\' + name.substr(2) : name;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// Finds a texture named by an object, preferring a .dds version of it. Problems are added to the
// load errors and give null, so the object can still load without that texture. The flag parameter
// isn't used.
Core::BaseTexture* ObjectLoaderHandler::LoadObjectTexture(const std::string& fileName, bool,
                                                          const std::string& objectName)
{
    // Without a render device there is nothing to create a texture on, so null is returned without
    // recording an error.
    if (!D3D11::RenderDevice::GetInstance() || fileName.empty()) return nullptr;
    const std::string name = NormaliseTextureName(fileName);
    const std::string preferred = TessarineResource::ResolveTexturePath(name, objectName, ".dds");
    const std::string asWritten = TessarineResource::FindTextureFile(name, objectName);
    if (preferred.empty()) {
        AddLoadError(Printf("Error: while loading object %s:\n\tunable to find texture filename %s - failed to locate "
                            "and resolve filename\n",
                            objectName, name));
        return nullptr;
    }
    std::string chosen = preferred;
    const bool archive = Core::g_currentZipFile != nullptr;
    // On disk the .dds loses to the file named by the object if that file is newer. With write
    // times of 100 for the .dds and 200 for the other, the other is chosen; equal times, or a time
    // that can't be read, keep the .dds. Inside an archive the times aren't compared.
    if (!archive && !asWritten.empty() && !SameText(preferred, asWritten)) {
        int64_t ddsTime = 0, writtenTime = 0;
        if (Platform::GetLastWriteTime(preferred, ddsTime) && Platform::GetLastWriteTime(asWritten, writtenTime) &&
            ddsTime < writtenTime)
            chosen = asWritten;
    }
    TextureEntry* entry = FindTextureEntry(chosen);
    // A listed texture is reused only while an archive is open. On disk the file is read again,
    // which picks up a texture edited since the last load.
    if (entry && entry->m_resource && archive) {
        entry->m_resource->AddRef();
        return entry->m_resource;
    }
    D3D11::Texture* texture = LoadTextureFile(chosen);
    if (!texture) {
        AddLoadError(Printf("Error: while loading object %s:\n\tunable to load texture filename %s (resolved to %s) - "
                            "texture load failed\n",
                            objectName, name, chosen));
        return nullptr;
    }
    if (!entry) return AddTextureEntry(chosen, texture);
    if (entry->m_resource) entry->m_resource->Release(); // the entry takes the newer load
    // The entry takes over the reference from loading, and the next line adds the caller's. Users
    // of the previous texture keep it through their own references and don't switch to the new
    // one.
    entry->m_resource = texture;
    texture->AddRef();
    return texture;
}

// ---- objects

ObjectLoaderHandler::ObjectHandle ObjectLoaderHandler::FindObject(const std::string& path) const
{
    return FindShared(m_objects, path);
}

// The number parameter isn't used, but it separates this overload, which returns a handle, from
// the one that returns a plain object. An object that can't be filled is released at once, and
// LoadShared then returns null.
ObjectLoaderHandler::ObjectHandle ObjectLoaderHandler::LoadObject(const std::string& path, uint32_t)
{
    return LoadShared(m_objects, path, [&]() -> Object* {
        Object* object = CreateObject();
        if (FillObject(object, path)) return object;
        object->Release();
        return nullptr;
    });
}

// Lists an object made elsewhere. The entry adds its own reference to the object, so the caller
// keeps the one it had. The whole name becomes the key, so a name containing a folder is found by
// that full name and not by its file name alone.
ObjectLoaderHandler::ObjectHandle ObjectLoaderHandler::AddObject(Object* object, const std::string& name)
{
    if (!object) return nullptr;
    auto* entry = new ObjectEntry();
    entry->m_key = name;
    entry->m_paths.push_back(name);
    entry->m_resource = object;
    object->AddRef();
    m_objects.push_back(entry);
    return &entry->m_resource;
}

void ObjectLoaderHandler::ReleaseObject(ObjectHandle handle) { ReleaseShared(m_objects, handle); }

TessarineResource::Object* ObjectLoaderHandler::FindLoadedObject(const std::string& path)
{
    ObjectHandle handle = FindObject(path);
    return handle ? *handle : nullptr;
}

// The reference is counted on the entry, not on the returned object. It is given back with
// ReleaseLoadedObject, not by releasing the object itself.
TessarineResource::Object* ObjectLoaderHandler::LoadObject(const std::string& path)
{
    ObjectHandle handle = LoadObject(path, 0);
    return handle ? *handle : nullptr;
}

void ObjectLoaderHandler::AddLoadedObject(Object* object, const std::string& path) { AddObject(object, path); }

void ObjectLoaderHandler::ReleaseLoadedObject(Object* object)
{
    for (ObjectEntry* entry : m_objects)
        if (entry->m_resource == object) {
            // ReleaseObject may erase the entry from the list being walked, which invalidates the
            // loop's iterator. The return right after it is therefore required.
            ReleaseObject(&entry->m_resource);
            return;
        }
}

// ---- point caches

ObjectLoaderHandler::MDDHandle ObjectLoaderHandler::FindMDDFile(const std::string& path) const
{
    return FindShared(m_mddFiles, path);
}

// Follows the same rules as LoadObject: shared from archives and search folders, read again from
// plain disk files. Each successful call needs one ReleaseMDDFile.
ObjectLoaderHandler::MDDHandle ObjectLoaderHandler::LoadMDDFile(const std::string& path)
{
    return LoadShared(m_mddFiles, path, [&]() -> MDDFile* {
        MDDFile* cache = CreateMDDFile();
        if (cache->Load(path)) return cache;
        cache->Release();
        return nullptr;
    });
}

void ObjectLoaderHandler::ReleaseMDDFile(MDDHandle handle) { ReleaseShared(m_mddFiles, handle); }

ObjectLoaderHandler::ChunkAnimationHandle ObjectLoaderHandler::LoadMDDChunkAnimation(const std::string& path)
{
    return LoadShared(m_chunkAnimations, path, [&]() -> TessarineResource::MDDChunkAnimation* {
        // The load ends with the GPU side's buffers.
        auto* animation = new MDDChunkAnimation();
        if (animation->Load(path)) return animation;
        animation->Release();
        return nullptr;
    });
}

void ObjectLoaderHandler::ReleaseMDDChunkAnimation(ChunkAnimationHandle handle)
{
    ReleaseShared(m_chunkAnimations, handle);
}

// ---- scene readers

Scenegraph::Node* ObjectLoaderHandler::CreateSceneNode(uint32_t typeId)
{
    if (typeId == ObjectNode::kTypeId) return CreateObjectNode();
    if (typeId == TessarineResource::MDDNode::kTypeId) return CreateMDDNode();
    if (typeId == Scenegraph::CameraNode::kTypeId) return CreateCameraNode();
    if (typeId == Scenegraph::LightNode::kTypeId) return CreateLightNode();
    if (typeId == Scenegraph::SplineNode::kTypeId) return CreateSplineNode();
    if (typeId == Scenegraph::PlainMoEffectorNode::kTypeId) return CreatePlainEffectorNode();
    if (typeId == Scenegraph::RandomiseMoEffectorNode::kTypeId) return CreateRandomiseEffectorNode();
    if (typeId == Scenegraph::TargetMoEffectorNode::kTypeId) return CreateTargetEffectorNode();
    if (typeId == Scenegraph::KillBoxMoEffectorNode::kTypeId) return CreateKillBoxEffectorNode();
    if (typeId == Scenegraph::FractureMoNode::kTypeId) return CreateFractureNode();
    if (typeId == Scenegraph::ClonerNode::kTypeId) return CreateClonerNode();
    return BaseObjectLoaderHandler::CreateSceneNode(typeId);
}

Scenegraph::Node* ObjectLoaderHandler::CreatePlainEffectorNode() { return new PlainMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateRandomiseEffectorNode() { return new RandomiseMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateClonerNode() { return new ClonerNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateTargetEffectorNode() { return new TargetMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateKillBoxEffectorNode() { return new KillBoxMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateFractureNode() { return new Scenegraph::FractureMoNode(); }

// Also accepts null, for which it returns false. SetSceneEffectorValues relies on this test for
// its static_cast.
bool ObjectLoaderHandler::IsSceneEffectorNode(const Scenegraph::Node* node) const
{
    return node && node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId);
}

void ObjectLoaderHandler::SetSceneEffectorValues(Scenegraph::Node* node,
                                                 const TessarineResource::SceneEffectorValues& values)
{
    if (!IsSceneEffectorNode(node)) return;
    auto* effector = static_cast<Scenegraph::BaseMoEffectorNode*>(node);
    // Writes both the default and the current value, so the two agree as soon as the node has been
    // filled.
    auto set = [](Scenegraph::Envelope& envelope, float value) {
        envelope.SetDefaultValue(value);
        envelope.SetValue(value);
    };
    // The nine envelopes lie in groups of three: position at 0 to 2, rotation at 3 to 5 and scale
    // at 6 to 8. For i = 1 the loop writes entries 1, 4 and 7.
    for (int32_t i = 0; i < 3; ++i) {
        set(effector->m_effectorEnvelopes[size_t(i)], values.m_position[i]);
        set(effector->m_effectorEnvelopes[size_t(3 + i)], values.m_rotation[i]);
        set(effector->m_effectorEnvelopes[size_t(6 + i)], values.m_scale[i]);
        effector->m_falloffSize[i] = values.m_falloffSize[i];
    }
    effector->m_spaceMode = values.m_space;
    effector->m_falloffMode = values.m_falloffMode;
    effector->m_linearFalloffAxis = values.m_linearFalloffAxis;
    set(effector->m_falloff, values.m_falloff);
    effector->m_activeChannels = values.m_activeChannels;
}

void ObjectLoaderHandler::SetSceneClonerValues(Scenegraph::Node* node,
                                               const TessarineResource::SceneClonerValues& values)
{
    if (!node || !node->IsKindOf(Scenegraph::ClonerNode::kTypeId)) return;
    auto* cloner = static_cast<Scenegraph::ClonerNode*>(node);
    // Every envelope value passes through a float, the clone and grid counts included.
    auto set = [cloner](Scenegraph::ClonerNode::ClonerEnvelope which, float value) {
        cloner->GetClonerEnvelope(which).SetDefaultValue(value);
        cloner->GetClonerEnvelope(which).SetValue(value);
    };
    cloner->m_mode = values.m_mode;
    cloner->m_gridType = values.m_gridType;
    cloner->m_spawnMode = values.m_spawnMode;
    set(Scenegraph::ClonerNode::kNumClones, values.m_numClones);
    const Scenegraph::ClonerNode::ClonerEnvelope counts[3] = {
        Scenegraph::ClonerNode::kGridCountX, Scenegraph::ClonerNode::kGridCountY, Scenegraph::ClonerNode::kGridCountZ};
    const Scenegraph::ClonerNode::ClonerEnvelope sizes[3] = {
        Scenegraph::ClonerNode::kGridSizeX, Scenegraph::ClonerNode::kGridSizeY, Scenegraph::ClonerNode::kGridSizeZ};
    for (int32_t i = 0; i < 3; ++i) {
        set(counts[i], values.m_gridCount[i]);
        set(sizes[i], values.m_gridSize[i]);
    }
}

// Finds the entry of an object already listed and adds a reference, so that another node can use
// it. An object that is null or not in the list gives null.
ObjectLoaderHandler::ObjectHandle ObjectLoaderHandler::AcquireObject(const Object* object)
{
    for (ObjectEntry* entry : m_objects)
        if (object && entry->m_resource == object) {
            entry->AddRef();
            return &entry->m_resource;
        }
    return nullptr;
}

void ObjectLoaderHandler::SetSceneNodeObject(Scenegraph::Node* node, Object* object, int32_t layerNumber)
{
    auto* objectNode = dynamic_cast<ObjectNode*>(node);
    if (!objectNode) return;
    ObjectHandle handle = AcquireObject(object); // the node's use of the entry
    // Called even with a null handle, so the node is given no object when the entry isn't found.
    // The return below then keeps a null object from being dereferenced.
    objectNode->SetObject(this, handle);
    if (!handle) return;
    // The node shows a layer by its position among the object's layers.
    // The layer index is set first: the overlays are built for the layer it
    // selects.
    int32_t position = 0;
    // Layer numbers count from one and layer ids from zero. Layer number 3 looks up id 2, and if
    // that layer is second in the object, position becomes 1. The clamp below turns a negative
    // position into the first layer, as it would otherwise become a huge unsigned number.
    object->GetLayerById(layerNumber - 1, &position);
    position = std::max(position, 0);
    objectNode->m_layerIndex.SetDefaultValue(float(position));
    objectNode->m_layerIndex.SetValue(float(position));
    objectNode->SetLayerNumber(uint32_t(position));
}

void ObjectLoaderHandler::SetSceneNodeSkeletonRoot(Scenegraph::Node* node, Scenegraph::Node* root)
{
    if (auto* objectNode = dynamic_cast<ObjectNode*>(node)) objectNode->SetDefaultSkeletonRoot(root);
}

void ObjectLoaderHandler::SetSceneNodeStoredBindMatrices(Scenegraph::Node* node, bool use)
{
    if (auto* objectNode = dynamic_cast<ObjectNode*>(node)) {
        // The flag is set first because the rebuild that follows has to run with the new setting.
        objectNode->m_useStoredBindMatrices = use;
        objectNode->RebuildBoneBindings();
    }
}

TessarineResource::MDDFile* ObjectLoaderHandler::FindLoadedMDD(const std::string& path)
{
    MDDHandle handle = FindMDDFile(path);
    return handle ? *handle : nullptr;
}

TessarineResource::MDDFile* ObjectLoaderHandler::LoadMDD(const std::string& path)
{
    MDDHandle handle = LoadMDDFile(path);
    return handle ? *handle : nullptr;
}

// Looks up the entry by its file, since the caller has only the plain pointer. The loop must end
// after the release, which may have erased the entry.
void ObjectLoaderHandler::ReleaseMDD(TessarineResource::MDDFile* file)
{
    for (MDDEntry* entry : m_mddFiles)
        if (file && entry->m_resource == file) {
            ReleaseMDDFile(&entry->m_resource);
            return;
        }
}

// The node takes a handle, not a file, so the entry holding the file is looked up first. If the
// file isn't listed the node stays unchanged. No entry reference is added here, unlike in
// SetSceneNodeObject.
void ObjectLoaderHandler::SetSceneNodeMDD(TessarineResource::MDDNode* node, TessarineResource::MDDFile* file)
{
    for (MDDEntry* entry : m_mddFiles)
        if (node && file && entry->m_resource == file) {
            node->SetMDDFile(&entry->m_resource);
            return;
        }
}

namespace {

// Scene node kinds by their type primes, in the order they are tested: a
// node of several kinds takes the first.
constexpr uint32_t kClonerPrime = Scenegraph::ClonerNode::kPrime;
constexpr uint32_t kPlainEffectorPrime = 1759;
constexpr uint32_t kRandomiseEffectorPrime = 1777;
constexpr uint32_t kSineEffectorPrime = 1889;
constexpr uint32_t kTargetEffectorPrime = 1901;
constexpr uint32_t kKillBoxEffectorPrime = Scenegraph::KillBoxMoEffectorNode::kPrime;
constexpr uint32_t kFracturePrime = Scenegraph::FractureMoNode::kPrime;

} // namespace

// Makes an empty node of the same kind for CopySceneNode to fill. The order of the tests matters:
// the plain Node test has to stay last, since it would also accept the more specific kinds and
// reduce their copies to simple transforms.
Scenegraph::Node* ObjectLoaderHandler::CreateCopyTarget(Scenegraph::Node* node)
{
    if (!node) return nullptr;
    if (node->IsKindOf(ObjectNode::kTypeId)) return CreateObjectNode();
    if (node->IsKindOf(TessarineResource::MorphNode::kTypeId)) return CreateMorphNode();
    if (node->IsKindOf(Scenegraph::LightNode::kTypeId)) return CreateLightNode();
    if (node->IsKindOf(Scenegraph::CameraNode::kTypeId)) return CreateCameraNode();
    if (node->IsKindOf(Scenegraph::Bone::kTypeId)) return CreateBoneNode();
    if (node->IsKindOf(TessarineResource::MDDNode::kTypeId)) return CreateMDDNode();
    if (node->IsKindOf(TessarineResource::SplineDeformerNode::kTypeId)) return CreateSplineDeformerNode();
    const std::pair<uint32_t, Scenegraph::Node* (ObjectLoaderHandler::*)()> mograph[] = {
        {kClonerPrime, &ObjectLoaderHandler::CreateClonerNode},
        {kPlainEffectorPrime, &ObjectLoaderHandler::CreatePlainEffectorNode},
        {kRandomiseEffectorPrime, &ObjectLoaderHandler::CreateRandomiseEffectorNode},
        {kSineEffectorPrime, &ObjectLoaderHandler::CreateSineEffectorNode},
        {kTargetEffectorPrime, &ObjectLoaderHandler::CreateTargetEffectorNode},
        {kKillBoxEffectorPrime, &ObjectLoaderHandler::CreateKillBoxEffectorNode},
        {kFracturePrime, &ObjectLoaderHandler::CreateFractureNode},
    };
    // The type id tested is the base node's id multiplied by the prime from the table. A new kind
    // needs a row here, or its copies fall through to the tests below.
    for (const auto& [prime, create] : mograph)
        if (node->IsKindOf(Scenegraph::Node::kTypeId * prime)) return (this->*create)();
    if (node->IsKindOf(Scenegraph::SplineNode::kTypeId)) return CreateSplineNode();
    // A LightWave camera or light is a transform node of a class of its own
    // and stays one: it neither views nor lights the frame.
    if (node->IsKindOf(Scenegraph::LwCameraNode::kTypeId)) return new Scenegraph::LwCameraNode();
    if (dynamic_cast<Scenegraph::LwLightNode*>(node)) return new Scenegraph::LwLightNode();
    if (node->IsKindOf(Scenegraph::Node::kTypeId)) return new Scenegraph::Node();
    return nullptr;
}

// Creates a node of the same kind, lets CopyTo transfer the common state, then adds what objects
// and LightWave cameras need beyond it. A null node gives no target, so the early return also
// covers that case.
Scenegraph::Node* ObjectLoaderHandler::CopySceneNode(Scenegraph::Node* node)
{
    Scenegraph::Node* copy = CreateCopyTarget(node);
    if (!copy) return nullptr;
    node->CopyTo(copy);
    copy->m_enabled = node->m_enabled;
    if (auto* object = dynamic_cast<ObjectNode*>(node)) {
        auto* objectCopy = static_cast<ObjectNode*>(copy);
        objectCopy->m_useStoredBindMatrices = object->m_useStoredBindMatrices;
        // The copy holds a use of the shared entry of its own.
        objectCopy->SetObject(this, AcquireObject(object->GetObject()));
        // The copy's material overlays are those of the layer it shows.
        objectCopy->m_layerIndex.SetDefaultValue(object->m_layerIndex.GetDefaultValue());
        // As in SetSceneNodeObject, the object and the layer index are in place before
        // SetLayerNumber, which builds the overlays for the selected layer.
        objectCopy->m_layerIndex.SetValue(object->m_layerIndex.GetValue());
        objectCopy->SetLayerNumber(object->m_layerNumber);
        objectCopy->m_subdivisionLevels = object->m_subdivisionLevels;
        objectCopy->m_tessellationEnabled = object->m_tessellationEnabled;
        objectCopy->m_deformerNormalMode = object->m_deformerNormalMode;
        objectCopy->SetShader(object->GetShader());
    } else if (auto* camera = dynamic_cast<Scenegraph::LwCameraNode*>(node)) {
        auto* cameraCopy = dynamic_cast<Scenegraph::LwCameraNode*>(copy);
        // The copy's class is chosen by the order of tests in CreateCopyTarget, so it is checked
        // before the camera fields are written. If it differs, the copy is returned without them.
        if (!cameraCopy) return copy;
        // The zoom track is shared with the original, not duplicated. The default value and frame
        // size are copied separately.
        camera->m_zoom.ShareTrack(&cameraCopy->m_zoom);
        cameraCopy->m_zoom.SetDefaultValue(camera->m_zoom.GetDefaultValue());
        cameraCopy->m_frameWidth = camera->m_frameWidth;
        cameraCopy->m_frameHeight = camera->m_frameHeight;
    }
    return copy;
}

} // namespace Tessarine::Fwd
