#include "fbx/FBXFile.h"

#include "core/system/LogMessage.h"
#include "core/system/FileStream.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fbx/FBXStream.h"
#include "fbx/ReaderNotes.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/NativeThread.h"
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicPlan.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/geometry/FbxCachedEffect.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessarine::TessarineFBX
{

namespace
{
constexpr const char* kLogSource = "FBX\\FBXFile";
constexpr const char* kFbxBinaryDescription = "FBX binary (*.fbx)";

// Destroys the library's manager, and everything it made, on every path out
// of Load. A load stopped by a quit request leaves it to the end of the
// program: freeing what a large read made (millions of objects) takes
// seconds the quit does not wait for. It is kept where it can be found, so
// that the leak checker does not name it.
struct ManagerGuard
{
    fbx::FbxManager* manager = nullptr;
    ~ManagerGuard()
    {
        if (!manager) return;
        if (!Platform::IsQuitRequested()) {
            manager->Destroy();
            return;
        }
        static std::mutex lock;
        static std::vector<fbx::FbxManager*>* const left = new std::vector<fbx::FbxManager*>();
        const std::lock_guard<std::mutex> hold(lock);
        left->push_back(manager);
    }
};

std::unique_ptr<FBXBaseNode> MakeNode(fbx::FbxNodeAttribute* attribute)
{
    if (!attribute) return nullptr;
    switch (fbx::FbxAttributeType(attribute->GetAttributeType())) {
    case fbx::FbxAttributeType::Mesh: return std::make_unique<FBXMeshNode>();
    case fbx::FbxAttributeType::Light: return std::make_unique<FBXLightNode>();
    case fbx::FbxAttributeType::Camera: return std::make_unique<FBXCameraNode>();
    case fbx::FbxAttributeType::Skeleton: return std::make_unique<FBXBoneNode>();
    case fbx::FbxAttributeType::Null: return std::make_unique<FBXNullNode>();
    default: return nullptr;
    }
}

// Ticks of a frame at the rate; 0 when the rate gives no usable length.
int64_t TicksForRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0) return 0;
    const double ticks = double(fbx::FbxTickTime::kTicksPerSecond) / rate;
    if (!(ticks < 4.0e18)) return 0;
    return int64_t(std::llround(ticks));
}

// Ticks of one frame of the scene's time mode and its frame rate; a custom
// mode takes the scene's own rate.
void SceneFrame(fbx::FbxScene* scene, int64_t& ticksPerFrame, double& frameRate)
{
    int mode = fbx::FbxTickTime::eDefaultMode;
    double customRate = 0.0;
    if (const fbx::FbxGlobalSettings* settings = scene->GetGlobalSettings()) {
        mode = settings->GetTimeMode();
        customRate = settings->ReadCustomFrameRate();
    }
    mode = fbx::FbxTickTime::ResolveMode(mode);
    if (mode == fbx::FbxTickTime::eCustom) {
        frameRate = customRate;
        ticksPerFrame = TicksForRate(customRate);
        return;
    }
    frameRate = fbx::FbxTickTime::GetFrameRate(mode);
    ticksPerFrame = fbx::FbxTickTime::TicksPerFrame(mode);
    if (ticksPerFrame <= 0) ticksPerFrame = TicksForRate(frameRate);
}

// The sources of the scene of one class.
template <typename T>
std::vector<T*> SceneSources(fbx::FbxScene& scene)
{
    std::vector<T*> found;
    const fbx::FbxObjectProperty& root = scene.RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i)
        if (auto* object = dynamic_cast<T*>(root.GetSrcObject(i))) found.push_back(object);
    return found;
}

// One point cache that the file names for a vertex cache or a cached effect:
// opened, its first and last samples of the channel read, closed. The
// library opens each one while it reads the file (to learn what a vertex
// cache's channel holds) and passes over those it cannot open; nothing here
// plays them, so the log says which were read and names those that were
// missing or broken. The type is the deformer's channel type, or null.
void ReportPointCache(fbx::FbxCache& cache, const char* owner, const char* channelName, const char* type)
{
    fbx::FbxText relative;
    fbx::FbxText absolute;
    cache.GetCacheFileName(relative, absolute);
    const char* name = relative.IsEmpty() ? absolute.GetChars() : relative.GetChars();
    // A cache the reader keeps open (an Alembic archive's) stays open.
    const bool wasOpen = cache.IsOpen();
    fbx::FbxErrorState status;
    if (!cache.OpenFileForRead(&status)) {
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
                << "unable to open point cache " << name << " for \"" << owner << "\""
                << (status.GetMessage() && *status.GetMessage() ? ": " : "") << status.GetMessage();
        return;
    }
    const int32_t channel = cache.GetChannelIndex(channelName);
    fbx::FbxTickTime first(0);
    fbx::FbxTickTime last(0);
    uint32_t values = 0;
    bool read = channel >= 0;
    if (read && cache.GetCacheFileFormat() == fbx::FbxCache::eMaxPointCacheV2) {
        // PC2 samples are frames of the default time mode.
        const int32_t samples = cache.GetPC2SampleCount();
        read = samples > 0;
        last.SetFrame(samples - 1);
    } else if (read) {
        read = cache.GetAnimationRange(channel, first, last);
    }
    float* data = nullptr;
    read = read && cache.Read(&data, &values, first, channel) && cache.Read(&data, &values, last, channel);
    if (!wasOpen) cache.CloseFile();
    if (!read) {
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "") << "unable to read point cache " << name << " for \"" << owner
                                                          << "\": channel \"" << channelName << "\"";
        return;
    }
    TESS_LOG(Core::LogLevel::Info, kLogSource, "")
            << "point cache " << name << " read for \"" << owner << "\": channel \"" << channelName << "\""
            << (type ? ", " : "") << (type ? type : "") << ", " << values << " values";
}

// The span of the keys of every curve the stack's layers bind to the
// scene's nodes; an empty span (start after stop) when none has a key.
fbx::FbxTickTimeSpan KeySpan(fbx::FbxScene& scene, fbx::FbxAnimStack& stack)
{
    fbx::FbxTickTimeSpan keys{fbx::FbxTickTime(fbx::FbxTickTime::kInfinite),
                              fbx::FbxTickTime(fbx::FbxTickTime::kMinusInfinite)};
    fbx::FbxNode* root = scene.GetRootNode();
    if (!root) return keys;
    for (int32_t l = 0; l < stack.GetLayerCount(); ++l) {
        fbx::FbxTickTimeSpan layerKeys;
        if (!root->GetAnimationInterval(layerKeys, &stack, l)) continue;
        keys.Set(fbx::FbxTickTime(std::min(keys.GetStart().Get(), layerKeys.GetStart().Get())),
                 fbx::FbxTickTime(std::max(keys.GetStop().Get(), layerKeys.GetStop().Get())));
    }
    return keys;
}

// The kinds of attribute the import makes no node of, as the log names them.
const char* LeftOutKind(fbx::FbxAttributeType type)
{
    switch (type) {
    case fbx::FbxAttributeType::Marker: return "markers";
    case fbx::FbxAttributeType::Nurbs: return "NURBS";
    case fbx::FbxAttributeType::Patch: return "patches";
    case fbx::FbxAttributeType::CameraStereo: return "stereo cameras";
    case fbx::FbxAttributeType::CameraSwitcher: return "camera switchers";
    case fbx::FbxAttributeType::OpticalReference: return "optical references";
    case fbx::FbxAttributeType::NurbsCurve: return "NURBS curves";
    case fbx::FbxAttributeType::TrimNurbsSurface: return "trimmed NURBS surfaces";
    case fbx::FbxAttributeType::Boundary: return "boundaries";
    case fbx::FbxAttributeType::NurbsSurface: return "NURBS surfaces";
    case fbx::FbxAttributeType::Shape: return "shapes";
    case fbx::FbxAttributeType::LODGroup: return "LOD groups";
    case fbx::FbxAttributeType::SubDiv: return "subdivision surfaces";
    case fbx::FbxAttributeType::CachedEffect: return "cached effects";
    case fbx::FbxAttributeType::Line: return "lines";
    default: return nullptr;
    }
}

// What the scene holds that the import does not carry over, said once a
// load: blend shapes, the cameras' and lights' own parameters (their nodes'
// motion is carried over; lens, colour and intensity are the engine's
// defaults), node kinds it makes no node of and attributes beyond a node's
// first.
void ReportLeftOut(fbx::FbxScene& scene)
{
    int64_t shapes = 0, shapedMeshes = 0, cameras = 0, lights = 0, extraAttributes = 0;
    std::map<std::string, int64_t> kinds;
    std::vector<fbx::FbxNode*> pending;
    if (fbx::FbxNode* root = scene.GetRootNode()) pending.push_back(root);
    while (!pending.empty()) {
        fbx::FbxNode* node = pending.back();
        pending.pop_back();
        extraAttributes += std::max(node->AttributeCount() - 1, 0);
        if (fbx::FbxNodeAttribute* attribute = node->GetNodeAttribute()) {
            if (const char* kind = LeftOutKind(fbx::FbxAttributeType(attribute->GetAttributeType()))) ++kinds[kind];
            switch (fbx::FbxAttributeType(attribute->GetAttributeType())) {
            case fbx::FbxAttributeType::Mesh: {
                // Only blend shapes with a channel: the FBX 5 reader gives
                // every mesh one, whether its file holds a shape or not.
                auto* mesh = static_cast<fbx::FbxMesh*>(attribute);
                int32_t count = 0;
                for (int32_t d = 0; d < mesh->GetDeformerCount(fbx::FbxDeformer::eBlendShape); ++d) {
                    const auto* shape =
                            fbx::FbxDeformCast<fbx::FbxBlendShape>(mesh->GetDeformer(d, fbx::FbxDeformer::eBlendShape));
                    count += shape && shape->GetBlendShapeChannelCount() > 0;
                }
                shapes += count;
                shapedMeshes += count > 0;
                break;
            }
            case fbx::FbxAttributeType::Camera: ++cameras; break;
            case fbx::FbxAttributeType::Light: ++lights; break;
            default: break;
            }
        }
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
            if (fbx::FbxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    if (shapes > 0)
        TESS_LOG(Core::LogLevel::Info, kLogSource, "")
            << shapes << " blend shape deformers of " << shapedMeshes << " meshes left out: blend shapes are not imported";
    if (cameras > 0)
        TESS_LOG(Core::LogLevel::Info, kLogSource, "")
            << cameras << " cameras: their lens and clipping are left out; the engine's camera defaults are used";
    if (lights > 0)
        TESS_LOG(Core::LogLevel::Info, kLogSource, "")
            << lights << " lights: their type, colour, intensity and cone are left out; the engine's light defaults are used";
    if (!kinds.empty()) {
        std::string list;
        for (const auto& [kind, count] : kinds) list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
        TESS_LOG(Core::LogLevel::Info, kLogSource, "") << "left out, the import makes no node of them: " << list;
    }
    if (extraAttributes > 0)
        TESS_LOG(Core::LogLevel::Info, kLogSource, "")
            << extraAttributes << " node attributes beyond their node's first are left out";
}

// The records read a mesh's edges only for its values by edge (and make them
// from the polygons where the file gave none): the edges of the other meshes
// are dropped before the triangulation, which would otherwise make them again
// for the triangles only for the records to drop them.
void DropUnreadEdges(fbx::FbxScene& scene)
{
    for (fbx::FbxMesh* mesh : SceneSources<fbx::FbxMesh>(scene))
        if (mesh->EdgeCount() > 0 && !mesh->HasValuesByEdge()) mesh->SetEdgeCount(0);
}

void ReportPointCaches(fbx::FbxScene& scene)
{
    for (fbx::FbxVertexCacheDeformer* deformer : SceneSources<fbx::FbxVertexCacheDeformer>(scene)) {
        fbx::FbxCache* cache = deformer->GetCache();
        if (!cache) continue;
        fbx::FbxText channel;
        deformer->ChannelName.Get(channel);
        int32_t type = 0;
        deformer->ChannelType.Get(type);
        const char* typeName = deformer->ChannelType.GetEnumValue(type);
        const std::string typeText = typeName && *typeName ? std::string(typeName) : std::to_string(type);
        ReportPointCache(*cache, deformer->GetName(), channel.GetChars(), typeText.c_str());
    }
    for (fbx::FbxCachedEffect* effect : SceneSources<fbx::FbxCachedEffect>(scene)) {
        if (fbx::FbxCache* cache = effect->GetCache()) ReportPointCache(*cache, effect->GetName(), "", nullptr);
    }
}

// Drops the records, the pages of their large arrays given back to the
// system first: the C allocator keeps a freed block below its mapping
// threshold (which rises to the largest block freed) resident in its heap,
// so that the records of one read would stay beside the next read.
void DropMeshRecords(std::vector<std::unique_ptr<MeshRecord>>& meshes)
{
    constexpr size_t kGiveBackBytes = size_t(1) << 20;
    for (const std::unique_ptr<MeshRecord>& mesh : meshes) {
        if (!mesh) continue;
        ImportedScene::ForEachGeometryArray(*mesh, [](auto& array) {
            const size_t bytes = array.capacity() * sizeof(*array.data());
            if (bytes >= kGiveBackBytes) Platform::Os::ReturnReadPages(array.data(), bytes, 0);
        });
    }
    meshes.clear();
}
} // namespace

struct FBXFile::LoadIndex
{
    std::unordered_map<const fbx::FbxNode*, FBXBaseNode*> nodes;
    std::unordered_map<const fbx::FbxSurfaceMaterial*, MaterialRecord*> materials;
    // A mesh's record by the mesh and the geometric offset its points carry
    // (by the offset's bits; none for a node without one): every node that
    // shows the mesh with the same offset, or with none, is served by one
    // record, and so by one layer of the object.
    std::map<std::tuple<const fbx::FbxMesh*, bool, GeometricOffsetBits>, MeshRecord*> meshes;
    // How many of the offsets the nodes showing a mesh give it have no
    // record yet: the read of the last one may empty the mesh.
    std::unordered_map<const fbx::FbxMesh*, int32_t> unreadOffsets;
};

FBXFile::FBXFile() : m_index(std::make_unique<LoadIndex>()) {}

FBXFile::~FBXFile() { DropMeshRecords(m_meshes); }

void FBXFile::Clear()
{
    m_root.m_children.clear();
    m_nodes.clear();
    DropMeshRecords(m_meshes);
    m_materials.clear();
    m_takeNames.clear();
    m_takeStarts.clear();
    m_frameRate = 25.0;
    m_endTime = 0.0;
    m_unitCentimetres = 0.0;
    m_unitName.clear();
    m_topLevelScale = 1.0;
    m_topLevelRotationShared = true;
    for (double& angle : m_topLevelRotation) angle = 0.0;
    m_fbxFormat = false;
    m_index = std::make_unique<LoadIndex>();
}

void FBXFile::ReadUnits(fbx::FbxScene& scene, bool unitGiven)
{
    const fbx::FbxGlobalSettings* settings = scene.GetGlobalSettings();
    const double centimetres = settings ? settings->GetSystemUnit() : 0.0;
    if (unitGiven && std::isfinite(centimetres) && centimetres > 0.0) {
        m_unitCentimetres = centimetres;
        m_unitName = fbx::FbxUnitScale(centimetres).GetUnitName(false);
    }
    const fbx::FbxNode* root = scene.GetRootNode();
    const int32_t count = root ? root->GetChildCount() : 0;
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); };
    double shared = 0.0;
    bool scalesShared = true;
    bool rotationsShared = true;
    double rotation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}; // the pre-rotation's three angles, then the rotation's
    for (int32_t i = 0, seen = 0; i < count; ++i) {
        const fbx::FbxNode* node = root->GetChild(i);
        if (!node) continue;
        double scaling[3] = {1.0, 1.0, 1.0};
        node->LclScaling.Get(scaling);
        if (!near(scaling[1], scaling[0]) || !near(scaling[2], scaling[0]) || !(scaling[0] > 0.0)
            || !std::isfinite(scaling[0]) || (shared != 0.0 && !near(scaling[0], shared)))
            scalesShared = false;
        shared = scaling[0];
        // The turn the node's own axes add (a writer's axis change, as
        // Blender's -90 degrees about X), with its pre-rotation.
        double turn[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        if (node->GetRotationActive()) node->PreRotation.Get(turn);
        node->LclRotation.Get(turn + 3);
        for (int k = 0; k < 6; ++k) {
            if (!std::isfinite(turn[k]) || (seen > 0 && std::fabs(turn[k] - rotation[k]) > 1e-4))
                rotationsShared = false;
            rotation[k] = turn[k];
        }
        ++seen;
    }
    m_topLevelScale = !scalesShared ? 0.0 : shared > 0.0 ? shared : 1.0;
    m_topLevelRotationShared = rotationsShared;
    for (int k = 0; k < 6; ++k) m_topLevelRotation[k] = rotationsShared ? rotation[k] : 0.0;
}

namespace {
// The built-in formats alone: the table a manager starts with.
const fbx::FbxFormatRegistry& BuiltInFormats()
{
    static const fbx::FbxFormatRegistry registry;
    return registry;
}

std::string BareExtension(const std::string& extension)
{
    return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}
} // namespace

bool FBXFile::ReadsExtension(const std::string& extension)
{
    const std::string bare = BareExtension(extension);
    return !bare.empty() && BuiltInFormats().FindReaderByExtension(bare.c_str()) >= 0;
}

std::string FBXFile::FormatNameOf(const std::string& extension)
{
    const std::string bare = BareExtension(extension);
    const int reader = bare.empty() ? -1 : BuiltInFormats().FindReaderByExtension(bare.c_str());
    const char* description = reader >= 0 ? BuiltInFormats().ReaderDescription(reader) : nullptr;
    std::string name = description ? description : "";
    name = name.substr(0, name.find(" ("));
    if (name.empty() || name[0] == '(') name = Core::ToUpper(bare);
    return name;
}

std::string FBXFile::FileTag() const { return TessarineFBX::FileTag(m_fileName); }

bool FBXFile::Refuse(std::string why)
{
    m_refusal = std::move(why);
    return false;
}

void FBXFile::ReportNothingToDraw(fbx::FbxScene& scene) const
{
    int64_t polygons = 0;
    for (const auto& mesh : m_meshes) polygons += std::max(mesh->polygonCount, 0);
    if (polygons > 0) return;
    const fbx::FbxNode* root = scene.GetRootNode();
    std::string why = "its " + std::to_string(m_meshes.size()) + " meshes hold no polygon that could be read";
    // A file of nodes without meshes (a skeleton's motion, cameras) is
    // sound: said, not warned of.
    int level = Core::LogLevel::Warning;
    if (!root || root->GetChildCount() == 0) {
        why = "the file holds no objects";
    } else if (m_meshes.empty()) {
        why = "the file holds no mesh";
        level = Core::LogLevel::Info;
    }
    TESS_LOG(level, kLogSource, "") << FileTag() << why << ": nothing to draw";
}

void FBXFile::ReportSharedMeshes() const
{
    int64_t shown = 0;
    for (const auto& node : m_nodes)
        if (node->Kind() == kNodeMesh && node->GetMeshRecord()) ++shown;
    if (shown <= int64_t(m_meshes.size())) return;
    TESS_LOG(Core::LogLevel::Info, kLogSource, "")
        << FileTag() << shown << " mesh nodes share " << m_meshes.size() << (m_meshes.size() == 1 ? " mesh" : " meshes")
        << ": each mesh is built once";
}

bool FBXFile::LoadFromMemory(const std::string& fileName, const void* data, int64_t size, bool triangulate)
{
    Core::MemStream stream;
    if (size < 0 || (size > 0 && !data)) return false;
    // The bytes stay the caller's: the stream only reads them.
    stream.Open(const_cast<void*>(data), uint64_t(size), false);
    return Load(fileName, stream, triangulate);
}

bool FBXFile::InitializeSdkObjects(fbx::FbxManager*& manager, fbx::FbxScene*& scene)
{
    scene = nullptr;
    manager = fbx::FbxManager::Create();
    TESS_GUARD_FALSE(manager, Error, kLogSource, "manager", "Error: Unable to create FBX Manager!");
    TESS_LOG(Core::LogLevel::Info, kLogSource, "") << "Vodoravo FBX SDK version " << fbx::FbxManager::GetVersionText();
    if (fbx::FbxIOSettings* settings = fbx::FbxIOSettings::Create(manager, "IOSRoot")) manager->SetIOSettings(settings);
    scene = fbx::FbxScene::Create(manager, "My Scene");
    TESS_GUARD_FALSE(scene, Error, kLogSource, "scene", "Error: Unable to create FBX scene!");
    return true;
}

bool FBXFile::Load(const std::string& fileName, Core::Stream& source, bool triangulate)
{
    // The library keeps process-wide state (time modes, class tables): one
    // load at a time.
    static std::mutex loading;
    std::lock_guard<std::mutex> lock(loading);
    Clear();
    m_fileName = fileName;
    m_refusal.clear();

    // The library reads from memory: the whole stream, once (a stream in
    // memory already, an archive entry's among them, is read where it is).
    source.Seek(0, 0);
    // The bridge's own copy comes from the library's heap, where a large one is a mapping of its own: freed from
    // the C heap, a block that large would raise the size the C allocator maps blocks from, and its heaps would then
    // keep what every later load frees.
    Core::MemStream ownMemory;
    fbx::MemBytes ownBytes;
    Core::MemStream* inMemory = Core::BaseFileStream::GetMemoryOf(source);
    if (inMemory) inMemory->Seek(0, 0);
    if (!inMemory) {
        const uint64_t size = source.GetSize();
        if (size) ownBytes = fbx::MemTryAllocateBytes(size_t(size));
        if (!ownBytes && size) return Refuse("out of memory");
        const uint64_t got = size ? source.Read(ownBytes.get(), size) : 0;
        ownMemory.Open(ownBytes.get(), got, false);
    }
    Core::MemStream& memory = inMemory ? *inMemory : ownMemory;

    if (memory.GetSize() == 0) return Refuse("the file is empty");

    ManagerGuard guard;
    fbx::FbxScene* scene = nullptr;
    if (!InitializeSdkObjects(guard.manager, scene)) return false;
    ReaderNotes notes(guard.manager, fileName);

    fbx::FbxImporter* importer = fbx::FbxImporter::Create(guard.manager, "");
    if (!importer) return Refuse("out of memory");

    // The reader registered for the name's extension, else FBX binary.
    int readerId = -1;
    int fbxReaderId = -1;
    const std::string dottedExtension = Core::GetExtension(fileName);
    if (const fbx::FbxFormatRegistry* registry = guard.manager->GetFormatRegistry()) {
        std::string extension = dottedExtension;
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        if (!extension.empty()) readerId = registry->FindReaderByExtension(extension.c_str());
        if (readerId < 0) readerId = registry->FindReaderByDescription(kFbxBinaryDescription);
        fbxReaderId = registry->FindReaderByExtension("fbx");
    }

    // The files the model names beside itself (an OBJ's material libraries)
    // are opened where the model was: through the engine's file streams.
    FBXStream stream(memory, fileName);
    // A quit request (SIGINT, SIGTERM) stops a long load between its steps:
    // the read, the triangulation, the records and each take's bake. The
    // library's read answers it too, between its records and arrays, and
    // says where it stopped: that is added to the line.
    const auto stopped = [&](const char* step) {
        if (!Platform::IsQuitRequested()) return false;
        std::string where;
        for (const fbx::FbxErrorState* status :
             {importer ? &importer->GetStatus() : nullptr,
              importer && importer->Reader() ? &importer->Reader()->GetStatus() : nullptr}) {
            static constexpr std::string_view kQuit = "Quit requested: the read";
            const std::string_view message = status ? status->GetMessage() : "";
            if (where.empty() && message.substr(0, kQuit.size()) == kQuit)
                where = " The read" + std::string(message.substr(kQuit.size())) + ".";
        }
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "") << "Quit requested: the load of " << fileName
                                                          << " stopped after " << step << "." << where;
        // The manager is left to the process's end (below), but not the
        // read's file: its workers still inflating arrays of the file's
        // bytes (inflated early, as they came) end here, before those bytes
        // go with the stream.
        if (importer && importer->Reader()) importer->Reader()->CloseFile();
        Clear();
        return true;
    };
    // A refusal is the caller's to log, once, with the file's name: the
    // reason is kept without it.
    const auto refused = [&] {
        const fbx::FbxErrorState& status = importer->GetStatus();
        notes.SetRefused(status.GetMessage());
        return Refuse("error " + std::to_string(status.GetCode()) + ": " + status.GetMessageBeside(fileName));
    };
    const bool opened = importer->OpenStream(&stream, nullptr, readerId, nullptr);
    if (!opened && stopped("its read")) return false;
    if (!opened) return refused();
    TESS_LOG(Core::LogLevel::Info, kLogSource, "") << "Importing FBX File..";
    const bool imported = importer->ImportInto(scene);
    if (stopped("its read")) return false;
    if (!imported) return refused();
    // A complaint the reader read past (an index outside its array, say):
    // what it names may be missing from the scene. The importer keeps the
    // reader's status only when the read fails.
    if (const fbx::FbxErrorState& status = importer->Reader() ? importer->Reader()->GetStatus() : importer->GetStatus();
        status.GetCode() != 0) {
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
                << FileTag() << "read with error " << status.GetCode() << ": " << status.GetMessageBeside(fileName);
    }
    // The scene holds all the rest needs: the importer (with the file's
    // records) and the bridge's own copy of the file go before the mesh
    // records are made beside the scene.
    importer->Destroy();
    importer = nullptr;
    ownMemory.Close();
    ownBytes.reset();
    // The read's arrays below the heap's mapping size came from its worker threads' heaps, where, freed, they stay
    // resident (and too small for the scene's arrays made next): their pages go back before the records are made.
    ::malloc_trim(0);

    ReportPointCaches(*scene);
    // Only an FBX file names its unit; the other formats' readers leave the
    // library's default there. And only in FBX does a texture connected to
    // a colour stand for it (an OBJ's map_Kd, say, is multiplied by Kd).
    m_fbxFormat = readerId >= 0 && readerId == fbxReaderId;
    ReadUnits(*scene, m_fbxFormat);

    // Coordinates and units stay as the file stores them: scaling is the
    // importer's (its Scene Scale).
    if (triangulate) {
        fbx::FbxMeshConversion conversion(guard.manager);
        // The records read a mesh's normals once, through the triangles' corners: they stay where the file put them.
        conversion.SetNormalsApart(true);
        Platform::SignalAtTestPoint("triangulation");
        DropUnreadEdges(*scene);
        conversion.TriangulateScene(scene, true, false);
        if (stopped("its triangulation")) return false;
    }
    ReportLeftOut(*scene);

    if (fbx::FbxNode* sceneRoot = scene->GetRootNode()) {
        BuildTree(&m_root, sceneRoot);
        Platform::SignalAtTestPoint("records");
        ProcessNode(sceneRoot);
        if (stopped("its records")) return false;
        SampleTakes(scene);
        if (stopped("its takes")) return false;
    }
    MakeMaterialNamesUnique(m_materials);
    ReportNothingToDraw(*scene);
    ReportSharedMeshes();

    // The library's objects die with the manager: forget them.
    for (const auto& node : m_nodes) {
        node->m_sdkNode = nullptr;
        node->m_attribute = nullptr;
    }
    for (const auto& material : m_materials) material->sdkMaterial = nullptr;
    for (const auto& mesh : m_meshes) mesh->sdkMesh = nullptr;
    m_index = std::make_unique<LoadIndex>();
    return true;
}

void FBXFile::BuildTree(FBXBaseNode* parent, fbx::FbxNode* node)
{
    if (!parent || !node) return;
    // Depth first, children in order, without recursion: parents are made
    // (and listed) before their children.
    struct Pending
    {
        FBXBaseNode* parent;
        fbx::FbxNode* node;
    };
    std::vector<Pending> pending{{parent, node}};
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        FBXBaseNode* current = item.parent;
        // The scene's root node is the reader's root.
        if (item.node != node || parent != &m_root) {
            fbx::FbxNodeAttribute* attribute = item.node->GetNodeAttribute();
            if (std::unique_ptr<FBXBaseNode> made = MakeNode(attribute)) {
                made->Init(item.node, attribute);
                made->m_parent = item.parent;
                item.parent->m_children.push_back(made.get());
                m_index->nodes.emplace(item.node, made.get());
                current = made.get();
                m_nodes.push_back(std::move(made));
            }
        }
        const int32_t count = item.node->GetChildCount();
        for (int32_t i = count - 1; i >= 0; --i) {
            if (fbx::FbxNode* child = item.node->GetChild(i)) pending.push_back({current, child});
        }
    }
}

void FBXFile::ProcessNode(fbx::FbxNode* node)
{
    if (!node) return;
    std::vector<fbx::FbxNode*> pending{node};
    while (!pending.empty() && !Platform::IsQuitRequested()) {
        fbx::FbxNode* item = pending.back();
        pending.pop_back();
        CollectMaterials(item);
        fbx::FbxNodeAttribute* attribute = item->GetNodeAttribute();
        if (attribute && fbx::FbxAttributeType(attribute->GetAttributeType()) == fbx::FbxAttributeType::Mesh) {
            auto* mesh = static_cast<fbx::FbxMesh*>(attribute);
            MeshRecord* record = GetMeshRecord(item, mesh);
            FBXBaseNode* bridge = FindNode(item);
            if (record && bridge && bridge->Kind() == kNodeMesh) bridge->m_meshRecord = record;
        }
        const int32_t count = item->GetChildCount();
        for (int32_t i = count - 1; i >= 0; --i) {
            if (fbx::FbxNode* child = item->GetChild(i)) pending.push_back(child);
        }
    }
}

FBXBaseNode* FBXFile::FindNode(const fbx::FbxNode* node) const
{
    if (!node || !m_index) return nullptr;
    const auto found = m_index->nodes.find(node);
    return found == m_index->nodes.end() ? nullptr : found->second;
}

void FBXFile::CollectMaterials(fbx::FbxNode* node)
{
    const int32_t count = node->GetMaterialCount();
    for (int32_t i = 0; i < count; ++i) {
        fbx::FbxObject* object = node->GetMaterial(i);
        if (!object || !object->Is(fbx::FbxSurfaceMaterial::StaticClassId())) continue;
        const auto* material = static_cast<const fbx::FbxSurfaceMaterial*>(object);
        if (FindMaterial(material)) continue;
        auto record = std::make_unique<MaterialRecord>();
        record->Read(material, m_fbxFormat);
        m_index->materials.emplace(material, record.get());
        m_materials.push_back(std::move(record));
    }
}

MaterialRecord* FBXFile::FindMaterial(const fbx::FbxSurfaceMaterial* material) const
{
    if (!material || !m_index) return nullptr;
    const auto found = m_index->materials.find(material);
    return found == m_index->materials.end() ? nullptr : found->second;
}

MeshRecord* FBXFile::GetMeshRecord(fbx::FbxNode* node, fbx::FbxMesh* mesh)
{
    if (!mesh) return nullptr;
    GeometricOffsetBits bits{};
    const bool offset = ReadGeometricOffsetBits(node, bits);
    const auto key = std::make_tuple(static_cast<const fbx::FbxMesh*>(mesh), offset, bits);
    const auto found = m_index->meshes.find(key);
    if (found != m_index->meshes.end()) return found->second;
    // The mesh's last record to make (every other offset its nodes give it
    // has its own already) takes the library's arrays of it as it goes: the
    // records hold all the rest of the load (and the importer) reads of it.
    auto unread = m_index->unreadOffsets.find(mesh);
    if (unread == m_index->unreadOffsets.end()) {
        std::set<std::pair<bool, GeometricOffsetBits>> offsets{{offset, bits}};
        for (int32_t i = 0; i < mesh->GetNodeCount(); ++i) {
            GeometricOffsetBits nodeBits{};
            const bool nodeOffset = ReadGeometricOffsetBits(mesh->GetNode(i), nodeBits);
            offsets.emplace(nodeOffset, nodeBits);
        }
        unread = m_index->unreadOffsets.emplace(mesh, int32_t(offsets.size())).first;
    }
    auto record = std::make_unique<MeshRecord>();
    if (!record->Read(*this, node, mesh, unread->second <= 1)) return nullptr;
    --unread->second;
    MeshRecord* made = record.get();
    m_index->meshes.emplace(key, made);
    m_meshes.push_back(std::move(record));
    return made;
}

namespace
{
// Bakes the frames start, start + step, ... of the take whose tracks the
// nodes have last (sized here) through the plan: the curves a block of
// frames at a time, then the frames of the block, parents before children,
// on several threads when the plan allows it and the take is large. The
// threads take small runs of curves and of frames in turn as they come free
// (a thread the system holds back delays the block by one run, not by a
// share of it); each frame is computed from its own samples alone, so the
// matrices do not depend on which thread made them. Leaves every node's last
// sampled matrices at the last frame, as sampling frame by frame does.
void BakeTake(const std::vector<std::unique_ptr<FBXBaseNode>>& nodes, fbx::FbxAnimEvalClassicPlan& plan,
              fbx::FbxPose* pose, int64_t start, int64_t step, int64_t frames)
{
    constexpr int64_t kBlock = 256;
    constexpr int64_t kMatricesPerThread = 16384;
    constexpr size_t kCurveRun = 16;
    constexpr int64_t kFrameRun = 8;
    const size_t count = nodes.size();
    std::unordered_map<const FBXBaseNode*, size_t> index;
    for (size_t n = 0; n < count; ++n) index.emplace(nodes[n].get(), n);
    std::vector<int64_t> parents(count, -1);
    std::vector<PoseMatrix> posed(count);
    std::vector<TakeTrack*> tracks(count);
    for (size_t n = 0; n < count; ++n) {
        const auto parent = index.find(nodes[n]->m_parent);
        if (parent != index.end()) parents[n] = int64_t(parent->second);
        posed[n] = nodes[n]->FindPoseMatrix(pose);
        tracks[n] = &nodes[n]->m_takeTracks.back();
        tracks[n]->frames.resize(size_t(frames));
    }

    const int64_t usable = int64_t(Platform::AllowedProcessors());
    const int64_t wanted =
        std::min<int64_t>({4, usable, std::max<int64_t>(1, frames * int64_t(count) / kMatricesPerThread)});
    const int64_t threads = plan.EvaluatesInParallel() ? wanted : 1;
    struct Worker
    {
        fbx::FbxAnimEvalClassicPlan::Workspace workspace;
        std::vector<fbx::FbxAffineMatrix> globals;
    };
    std::vector<Worker> workers(static_cast<size_t>(threads));
    for (Worker& worker : workers) worker.globals.resize(count);
    // Node n's parent's global matrix at the worker's frame; the reader's
    // root (no bridge parent) keeps the identity.
    const auto parentGlobal = [&](const Worker& worker, size_t n) -> const fbx::FbxAffineMatrix* {
        static const fbx::FbxAffineMatrix identity;
        if (!nodes[n]->m_parent) return nullptr;
        return parents[n] >= 0 ? &worker.globals[size_t(parents[n])] : &identity;
    };
    // Frames first to last - 1 of the block beginning at frame block.
    const auto bake = [&](Worker& worker, int64_t block, int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            plan.Evaluate(int32_t(k), worker.workspace);
            for (size_t n = 0; n < count; ++n)
                tracks[n]->frames[size_t(block + k)] = FBXBaseNode::BakeFrame(
                    posed[n], parentGlobal(worker, n), plan.GlobalOf(worker.workspace, n), worker.globals[n]);
        }
    };

    // The block in hand, written only between the two halves of a block's
    // work (when no thread works), and the next runs to take.
    int64_t block = 0;
    int64_t length = 0;
    bool finished = false;
    bool sampling = true;
    std::atomic<size_t> nextCurve{0};
    std::atomic<int64_t> nextFrame{0};
    const size_t curves = plan.CurveCount();
    const auto beginBlock = [&]() {
        // A quit request leaves the rest of the take unbaked: the load is
        // given up after the take.
        finished = block >= frames || Platform::IsQuitRequested();
        if (finished) return;
        length = std::min(kBlock, frames - block);
        // Not past stop, so within range.
        plan.SetSeries(fbx::FbxTickTime(int64_t(__int128(start) + __int128(block) * step)), step, int32_t(length));
        nextCurve.store(0, std::memory_order_relaxed);
        nextFrame.store(0, std::memory_order_relaxed);
    };
    const auto halfDone = [&]() noexcept {
        if (!sampling) {
            block += length;
            beginBlock();
        }
        sampling = !sampling;
    };
    std::barrier halves(std::ptrdiff_t(threads), halfDone);
    const auto work = [&](Worker& worker) {
        while (!finished) {
            for (size_t c; (c = nextCurve.fetch_add(kCurveRun, std::memory_order_relaxed)) < curves;)
                plan.SampleCurveRange(c, std::min(curves, c + kCurveRun));
            halves.arrive_and_wait();
            for (int64_t k; (k = nextFrame.fetch_add(kFrameRun, std::memory_order_relaxed)) < length;)
                bake(worker, block, k, std::min(length, k + kFrameRun));
            halves.arrive_and_wait();
        }
    };
    beginBlock();
    std::vector<std::thread> helpers;
    for (int64_t w = 1; w < threads; ++w) {
        try {
            helpers.emplace_back(work, std::ref(workers[size_t(w)]));
        } catch (const std::system_error&) {
            // No thread to be had: the others share its part.
            halves.arrive_and_drop();
        }
    }
    work(workers[0]);
    for (std::thread& helper : helpers) helper.join();
    if (Platform::IsQuitRequested()) return;

    // The last frame once more, for the nodes' last sampled matrices.
    Worker& last = workers[0];
    const int64_t lastBlockStart = (frames - 1) / kBlock * kBlock;
    plan.Evaluate(int32_t(frames - 1 - lastBlockStart), last.workspace);
    for (size_t n = 0; n < count; ++n) {
        nodes[n]->m_localTransform =
            FBXBaseNode::BakeFrame(posed[n], parentGlobal(last, n), plan.GlobalOf(last.workspace, n), last.globals[n]);
        nodes[n]->m_globalTransform = last.globals[n];
    }
}
} // namespace

namespace {
bool IsFinite(const Core::Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}
} // namespace

void FBXFile::ReplaceNonFiniteRest()
{
    int32_t replaced = 0;
    std::string first;
    for (const auto& node : m_nodes) {
        if (IsFinite(node->m_restTransform)) continue;
        if (replaced++ == 0) first = node->GetName();
        node->m_restTransform = Core::Matrix44();
    }
    if (replaced > 0)
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
            << FileTag() << replaced << " nodes (the first \"" << first
            << "\") have transforms that are not finite: they stand at their parents' origin";
}

void FBXFile::ReplaceNonFiniteFrames(const std::string& take, int32_t takeIndex)
{
    // A key that is not a number (a damaged curve) would take the node and
    // everything below it out of the frame: such frames keep the node's rest
    // transform, and the take says so once.
    int64_t replaced = 0;
    int32_t nodes = 0;
    std::string first;
    for (const auto& node : m_nodes) {
        // A take's frames are the track it appended last.
        if (node->m_takeTracks.empty() || node->m_takeTracks.back().take != takeIndex) continue;
        TakeTrack* track = &node->m_takeTracks.back();
        int64_t here = 0;
        for (Core::Matrix44& frame : track->frames)
            if (!IsFinite(frame)) {
                frame = node->m_restTransform;
                ++here;
            }
        if (here == 0) continue;
        if (nodes++ == 0) first = node->GetName();
        replaced += here;
    }
    if (replaced > 0)
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
            << FileTag() << "Take \"" << take << "\": " << replaced << " frames of " << nodes
            << " nodes (the first \"" << first << "\") are not finite; those frames keep the node's rest transform";
}

void FBXFile::SampleTakes(fbx::FbxScene* scene)
{
    // The rest pose: the first pose that is not a bind pose.
    fbx::FbxPose* restPose = nullptr;
    for (int32_t i = 0; i < scene->GetPoseCount() && !restPose; ++i) {
        fbx::FbxPose* pose = fbx::FbxPose::Cast(scene->GetPose(i));
        if (pose && !pose->IsBindPose()) restPose = pose;
    }

    // What a scene without takes shows: the static values.
    for (const auto& node : m_nodes) node->SampleRest(restPose);
    ReplaceNonFiniteRest();

    int64_t ticksPerFrame = 0;
    double frameRate = 0.0;
    SceneFrame(scene, ticksPerFrame, frameRate);

    int64_t sampled = 0;
    const int64_t nodeCount = int64_t(m_nodes.size());
    const int32_t stackCount = scene->GetAnimStackCount();
    for (int32_t s = 0; s < stackCount && !Platform::IsQuitRequested(); ++s) {
        auto* stack = static_cast<fbx::FbxAnimStack*>(scene->GetAnimStack(s));
        if (!stack) continue;
        const std::string name = stack->GetName() ? stack->GetName() : "";
        scene->SelectAnimStack(stack);
        // The take record's span; a stack whose importer made no record
        // plays over its own span.
        fbx::FbxTickTimeSpan span = stack->GetLocalTimeSpan();
        if (const fbx::FbxTakeRecord* take = scene->FindTakeRecord(name.c_str())) span = take->localTimeSpan;
        int64_t start = span.GetStart().Get();
        int64_t stop = span.GetStop().Get();
        // A file's span names the take's last frame as its stop (an exporter's
        // frames 0 to 30 span 0 s to 1 s, the last key at 1 s): a stop on a
        // frame is baked too, or the take's last pose would be lost.
        bool bakesStop = true;
        // A take whose file gives it no span (a COLLADA file without an
        // animation clip) plays over its curves' keys, the last key included.
        if (stop <= start) {
            bakesStop = false;
            const fbx::FbxTickTimeSpan keys = KeySpan(*scene, *stack);
            if (keys.GetStop().Get() >= keys.GetStart().Get() && keys.GetStop().Get() < fbx::FbxTickTime::kInfinite) {
                const bool reversed = stop < start;
                start = keys.GetStart().Get();
                stop = std::max(keys.GetStop().Get() + 1, start + 1);
                TESS_LOG(reversed ? Core::LogLevel::Warning : Core::LogLevel::Info, kLogSource, "")
                    << FileTag() << "Take \"" << name << "\": "
                    << (reversed ? "the file's span ends before it starts" : "the file gives no span")
                    << "; it spans its curves' keys, "
                    << keys.GetStart().GetSecondsDouble() << " s to " << keys.GetStop().GetSecondsDouble() << " s";
            }
        }
        if (std::isfinite(frameRate) && frameRate > 0.0) m_frameRate = frameRate;
        const int32_t takeIndex = int32_t(m_takeNames.size());

        // Frames start, start + p, ... below stop, and the stop itself when
        // it lands on a frame of a file's span; a take without a span (nor
        // keys) still bakes its start, so that every node stands where the
        // file puts it. The take's end stays the first frame time not below
        // stop: a stop frame is the end's own pose.
        int64_t frames = 1;
        int64_t intervals = 1;
        if (ticksPerFrame <= 0) {
            frames = intervals = 0;
            TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
                << FileTag() << "Take \"" << name << "\": the scene's time mode has no frame length; no frames baked";
        } else if (stop > start) {
            const uint64_t span64 = uint64_t(stop) - uint64_t(start);
            intervals = int64_t((span64 - 1) / uint64_t(ticksPerFrame)) + 1;
            const bool onFrame = span64 % uint64_t(ticksPerFrame) == 0;
            frames = intervals + (bakesStop && onFrame ? 1 : 0);
        }
        if (nodeCount == 0) frames = 0;
        if (frames > m_takeFrameLimit) {
            const int64_t kept = std::max<int64_t>(m_takeFrameLimit, 1);
            TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
                << FileTag() << "Take \"" << name << "\": its span of " << frames
                << " frames is longer than a take may bake; only its first " << kept << " frames are kept";
            frames = kept;
        }
        if (frames > 0) {
            const int64_t room = m_sampleLimit - sampled;
            const int64_t fit = room > 0 ? room / nodeCount : 0;
            if (frames > fit) {
                TESS_LOG(Core::LogLevel::Warning, kLogSource, "")
                    << FileTag() << "Take \"" << name << "\": " << frames << " frames x " << nodeCount
                    << " nodes exceed the limit of " << m_sampleLimit << " baked matrices; only " << fit
                    << " frames are kept";
                frames = fit;
            }
        }
        if (frames > 0) {
            for (const auto& node : m_nodes) {
                node->m_takeTracks.emplace_back();
                node->m_takeTracks.back().take = takeIndex;
                node->m_takeTracks.back().frames.reserve(size_t(frames));
            }
        }
        // Every node's curves are found once for the take and evaluated along
        // their keys (the evaluator's own road for a scene whose evaluator the
        // plan cannot follow).
        fbx::FbxAnimEvalClassicPlan plan;
        std::vector<fbx::FbxNode*> sdkNodes;
        sdkNodes.reserve(m_nodes.size());
        for (const auto& node : m_nodes) sdkNodes.push_back(node->m_sdkNode);
        if (frames > 0 && plan.Prepare(sdkNodes)) {
            BakeTake(m_nodes, plan, restPose, start, ticksPerFrame, frames);
        } else {
            for (int64_t f = 0; f < frames; ++f) {
                // Not past stop, so within range.
                const int64_t t = int64_t(__int128(start) + __int128(f) * ticksPerFrame);
                for (const auto& node : m_nodes) node->SampleAnimation(fbx::FbxTickTime(t), restPose, takeIndex);
            }
        }
        sampled += frames * nodeCount;
        if (frames > 0) ReplaceNonFiniteFrames(name, takeIndex);
        // The first frame time not below stop (whatever the limit kept); the
        // stop itself when no frame length exists.
        int64_t end = std::max(start, stop);
        if (ticksPerFrame > 0 && intervals > 0) {
            const __int128 after = __int128(start) + __int128(intervals) * ticksPerFrame;
            end = after > __int128(INT64_MAX) ? INT64_MAX : int64_t(after);
        }
        m_endTime = std::max(m_endTime, fbx::FbxTickTime(end).GetSecondsDouble());
        m_takeNames.push_back(name);
        m_takeStarts.push_back(fbx::FbxTickTime(start).GetSecondsDouble());
    }
    scene->SelectAnimStack(nullptr);
}

} // namespace Tessarine::TessarineFBX
