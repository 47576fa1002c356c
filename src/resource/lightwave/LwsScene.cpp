/*
 * Loads a scene, owns what the load produced and gives it back. Load picks the compiled or the
 * text form and leaves the reading to LwsParser, which fills the scene's lists. Nodes are kept as
 * LwsItem records in load order, and the lookups search that list from the front. Release must run
 * with the handler before destruction, because only the handler can take back objects and point
 * caches.
 */
#include "resource/lightwave/LwsScene.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/lightwave/LwsParser.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

constexpr const char* kLwsSceneSource = "LightWave\\LwsScene";

} // namespace

LwsScene::LwsScene() = default;

LwsScene::~LwsScene()
{
    if (!m_items.empty()) TESS_LOG(Core::LogLevel::Error, kLwsSceneSource, "m_sceneNodes.size() == 0") << "scene not released";
    if (!m_sceneObjects.empty())
        TESS_LOG(Core::LogLevel::Error, kLwsSceneSource, "m_sceneObjects.size() == 0") << "scene not released";
    if (!m_mddFiles.empty()) TESS_LOG(Core::LogLevel::Error, kLwsSceneSource, "m_mddFiles.size() == 0") << "scene not released";
    // Nodes never released are still freed; objects and caches cannot be
    // given back without their handler.
    ClearChildren();
    // Links are cut on all nodes before the first is deleted, so no node is deleted while another
    // still points to it.
    for (const std::unique_ptr<LwsItem>& item : m_items) {
        item->m_node->ClearChildren();
        item->m_node->ClearParents();
    }
    for (const std::unique_ptr<LwsItem>& item : m_items) delete item->m_node;
}

bool LwsScene::Load(const std::string& path, BaseObjectLoaderHandler* handler)
{
    if (!handler) return false;
    std::string drive, folder, name, extension, compiled;
    Core::SplitPath(path, drive, folder, name, extension);
    // For a/room.lws this is a/room.lwc.
    Core::MakePath(compiled, drive, folder, name, ".lwc");

    if (Core::g_currentZipFile) {
        Core::FileStream file;
        if (file.Open(compiled, true, false)) {
            // The text path is in place while the compiled scene is read; the compiled path
            // replaces it only after success.
            m_path = path;
            LwsParser parser;
            const bool read = parser.LoadCompiled(this, &file, path, handler);
            file.Close();
            if (read) {
                m_path = compiled;
                return true;
            }
            TESS_LOG(Core::LogLevel::Warning, kLwsSceneSource, "") << "compiled scene " << compiled
                                                          << " is damaged; reading " << path;
            // A failed read may have left nodes and references behind, and they must go before the
            // text scene fills the same lists.
            Release(handler);
        }
    }

    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    // At least one byte is allocated, so an empty file still yields a valid buffer. The buffer has
    // to outlive the stream that is opened on it.
    std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]);
    const bool whole = file.Read(data.get(), size) == size;
    file.Close();
    if (!whole) return false;
    Core::MemStream stream;
    stream.Open(data.get(), size, false);
    LwsParser parser;
    const bool parsed = parser.Parse(this, &stream, path, handler);
    // The path is set even when parsing failed.
    m_path = path;
    return parsed;
}

// Nodes go first because they can still refer to the objects and caches given back after them. All
// lists end up empty, so a second call finds nothing to do. The path is kept.
void LwsScene::Release(BaseObjectLoaderHandler* handler)
{
    ClearChildren();
    for (const std::unique_ptr<LwsItem>& item : m_items) {
        item->m_node->ClearChildren();
        item->m_node->ClearParents();
    }
    for (const std::unique_ptr<LwsItem>& item : m_items) delete item->m_node;
    m_items.clear();
    for (Object* object : m_sceneObjects)
        if (handler) handler->ReleaseLoadedObject(object);
    m_sceneObjects.clear();
    for (MDDFile* file : m_mddFiles)
        if (handler) handler->ReleaseMDD(file);
    m_mddFiles.clear();
    m_objectRecords.clear();
}

// The scene takes ownership, so a node must be added only once or it would be deleted twice. The
// returned pointer stays valid until Release, because each record has its own allocation and does
// not move when the list grows.
LwsItem* LwsScene::AddSceneNode(Scenegraph::Node* node, LwsItemKind kind)
{
    auto item = std::make_unique<LwsItem>();
    item->m_node = node;
    item->m_kind = kind;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

LwsItem* LwsScene::FindItem(const Scenegraph::BaseNode* node) const
{
    const int32_t i = IndexOf(node);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

// A linear search; null gives -1, which FindItem turns into a null record.
int32_t LwsScene::IndexOf(const Scenegraph::BaseNode* node) const
{
    if (!node) return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_node == node) return int32_t(i);
    return -1;
}

Scenegraph::Node* LwsScene::FindNodeByName(const std::string& name) const
{
    for (const std::unique_ptr<LwsItem>& item : m_items)
        if (item->m_node->GetName() == name) return item->m_node;
    return nullptr;
}

// Appends to the list without clearing it or removing duplicates, so a texture used by two objects
// can appear twice.
void LwsScene::GetFiles(std::vector<std::string>& files) const
{
    for (const Object* object : m_sceneObjects) {
        if (!object) continue;
        files.push_back(object->m_name);
        object->GetTextureFiles(files);
    }
    for (const MDDFile* file : m_mddFiles)
        if (file) files.push_back(file->m_path);
}

void LwsScene::GetObjectFiles(std::vector<std::string>& files) const
{
    for (const Object* object : m_sceneObjects)
        if (object) files.push_back(object->m_name);
}

void LwsScene::GetTextureFiles(std::vector<std::string>& files) const
{
    for (const Object* object : m_sceneObjects)
        if (object) object->GetTextureFiles(files);
}

} // namespace Tessarine::TessarineResource
