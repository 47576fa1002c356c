/*
 * Turns a scene file's bytes into a node tree, meshes and material records that the scene owns.
 * Load copies the stream into memory for LoadFromMemory, which under a process-wide lock installs
 * the bridge's host, lets the library read the document, takes the timing, then builds, logs and
 * collects from the nodes. Meanwhile GetLoadingScene gives the scene being filled. Node and record
 * pointers into the document are cleared before it is destroyed, and a failed read leaves the
 * containers empty.
 */
#include "c4d/C4DFile.h"

#include "c4d/BridgeSupport.h"
#include "c4d/HostClasses.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/HyperFile.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

// One load at a time: the library's host, the loading scene and the
// host classes' counters are process-wide.
std::mutex g_loadMutex;
std::atomic<C4DFile*> g_loadingScene{nullptr};

constexpr int32_t kTypePolygonObject = 5100;
constexpr int32_t kBitNoPolygonSource = 512;
// Scene files above this size are refused before a byte is read.
constexpr uint64_t kMaxSceneBytes = uint64_t(1) << 31;

// Follows the cache chain to its end and tests only that last object. The primary cache wins at
// each step, and the secondary is not tried if that branch ends without a polygon object. The step
// limit ends a chain that loops back on itself, which gives null.
BaseObject* FindPolygonSource(BaseObject* element)
{
    for (int32_t depth = 0; element != nullptr && depth < 4096; ++depth) {
        if (BaseObject* cache = element->GetPrimaryCache()) {
            element = cache;
            continue;
        }
        if (BaseObject* cache = element->GetSecondaryCache()) {
            element = cache;
            continue;
        }
        return element->IsInstanceOf(kTypePolygonObject) && !element->GetBit(kBitNoPolygonSource) ? element : nullptr;
    }
    return nullptr;
}

// Installs the bridge's host for one load and restores the one before.
class HostScope
{
public:
    HostScope() : m_previous(&GetHost()) { SetHost(&m_host); }
    ~HostScope() { SetHost(m_previous); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    BridgeHost m_host;
    Host* m_previous;
};

// Runs once the tree is complete and visits each node before its children.
void CollectAll(BaseNode* node, C4DFile& scene)
{
    node->CollectMeshes(scene);
    for (BaseNode* child : node->m_children) CollectAll(child, scene);
}

} // namespace

C4DFile::C4DFile() = default;

C4DFile::~C4DFile()
{
    // Nodes first (they point at meshes and records), then meshes (their
    // texture records point at material records), then the materials.
    m_nodes.clear();
    m_meshes.clear();
    m_materials.clear();
}

C4DFile* C4DFile::GetLoadingScene() { return g_loadingScene.load(); }

bool C4DFile::Load(Core::Stream& stream)
{
    const uint64_t size = stream.GetSize();
    // The limit is inclusive: 2147483648 bytes pass, one more is refused. Within it the later cast
    // to int64_t cannot overflow.
    if (size == 0 || size > kMaxSceneBytes) {
        m_refusal = "unable to read Cinema 4D scene: size " + std::to_string(size);
        return false;
    }
    std::vector<uint8_t> buffer;
    buffer.resize(size_t(size));
    stream.Seek(0, Core::Stream::SeekSet);
    const uint64_t read = stream.Read(buffer.data(), size);
    if (read != size) {
        m_refusal = "unable to read Cinema 4D scene: read " + std::to_string(read) + " of " + std::to_string(size)
                    + " bytes";
        return false;
    }
    return LoadFromMemory(buffer.data(), int64_t(size));
}

bool C4DFile::LoadFromMemory(const void* data, int64_t size)
{
    // Held to the end of the function, so the host and the loading scene are put back before
    // another load starts.
    std::lock_guard<std::mutex> lock(g_loadMutex);
    m_refusal.clear();
    TESS_GUARD_FALSE(m_nodes.empty() && m_root.m_children.empty(), Error, kLogSource, "m_nodes.empty()",
                     "a Cinema 4D scene loads once");
    g_loadingScene.store(this);
    bool loaded = false;
    {
        // Declared before the document and so destroyed after it: library elements are torn down
        // while the bridge's host is still installed.
        HostScope host;
        AlienBaseDocument document;
        int32_t error = 0;
        std::string where;
        // Null data or a size of zero or less skips the reader, so error stays 0 and the refusal
        // ends in "error code 0".
        loaded = data != nullptr && size > 0 && ReadDocumentFromMemory(document, data, size, &error, &where);
        if (!loaded) {
            m_refusal = "unable to read Cinema 4D scene: error code " + std::to_string(error)
                        + (where.empty() ? "" : ": ") + where;
        } else {
            document.Execute();
            const DocumentPref& prefs = document.GetPrefs();
            m_fps = prefs.GetFrameRate();
            m_startTime = prefs.GetMinTime().ToSeconds();
            m_endTime = prefs.GetMaxTime().ToSeconds();
            BuildNodes(document.GetFirstObject(), &m_root);
            LogTree(&m_root, 0);
            CollectAll(&m_root, *this);
        }
        // The document (and every library element) goes here; the records
        // and meshes stay with the scene.
        for (auto& node : m_nodes)
            if (node->Kind() == kNodeInstance) static_cast<InstanceNode*>(node.get())->m_referencedElement = nullptr;
        for (auto& record : m_materials) record->material = nullptr;
    }
    g_loadingScene.store(nullptr);
    // Drops whatever was added before the read failed. The root's list goes first because it holds
    // plain pointers to nodes that m_nodes owns.
    if (!loaded) {
        m_root.m_children.clear();
        m_nodes.clear();
        m_meshes.clear();
        m_materials.clear();
    }
    return loaded;
}

void C4DFile::BuildNodes(BaseObject* first, BaseNode* parent)
{
    // Siblings in a loop, children by recursion: the depth is the
    // document's nesting, which the reader bounds.
    for (BaseObject* object = first; object != nullptr; object = object->GetNextObject()) {
        BaseObject* cache = object->GetPrimaryCache();
        if (cache == nullptr) cache = object->GetSecondaryCache();
        // Once an object has a cache, only the cache decides: a polygon object whose cache chain
        // ends in something else gets a null source.
        BaseObject* source = nullptr;
        if (cache != nullptr)
            source = FindPolygonSource(cache);
        else if (object->IsInstanceOf(kTypePolygonObject) && !object->GetBit(kBitNoPolygonSource))
            source = object;
        // The polygon source, if there is one, picks the node class, yet Build is given the
        // original object as well.
        std::unique_ptr<BaseNode> node = CreateNodeForType(source != nullptr ? source : object);
        node->m_parent = parent;
        node->Build(object, source);
        BaseNode* added = node.get();
        // Stored before the recursion, which keeps m_nodes in pre-order: A with child B, then
        // sibling C, gives A, B, C. The pointer in added stays valid when the vector grows, since
        // only the unique_ptr moves.
        m_nodes.push_back(std::move(node));
        parent->m_children.push_back(added);
        BuildNodes(object->GetDown(), added);
    }
}

void C4DFile::LogTree(const BaseNode* node, int32_t depth) const
{
    TESS_LOG(Core::LogLevel::Info, kLogSource, "")
        << std::string(size_t(depth) * 4, ' ') << node->m_objectName << ": " << node->m_typeName;
    for (const BaseNode* child : node->m_children) LogTree(child, depth + 1);
}

BaseNode* C4DFile::FindByLinkName(const std::string& linkName) const
{
    for (const auto& node : m_nodes)
        if (node->m_uniqueId == linkName) return node.get();
    return nullptr;
}

void C4DFile::AddMesh(std::unique_ptr<Mesh> mesh)
{
    if (mesh) m_meshes.push_back(std::move(mesh));
}

MaterialRecord* C4DFile::AddMaterial(std::unique_ptr<MaterialRecord> record)
{
    if (!record) return nullptr;
    m_materials.push_back(std::move(record));
    // The record itself does not move when the vector grows, so the returned pointer holds until
    // the materials are cleared.
    return m_materials.back().get();
}

} // namespace Tessarine::TessarineC4D
