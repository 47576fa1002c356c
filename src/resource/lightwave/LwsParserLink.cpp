// The end of a LightWave scene load: nodes named by ids become links, the
// top-level nodes hang under the scene, the referenced objects and point
// caches are loaded and the object nodes given their objects.

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "resource/lightwave/LwsParser.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::TessarineResource {

namespace {

constexpr const char* kLwsParserLinkSource = "LightWave\\LwsParser";

// Builds the text for the handler's error list. The formats used here take two or three strings,
// so c defaults to an empty string that a two-string format leaves unread.
std::string SceneError(const char* format, const std::string& a, const std::string& b, const std::string& c = "")
{
    return Core::FormatString(format, a.c_str(), b.c_str(), c.c_str());
}

} // namespace

// Turns the ids gathered while reading into node pointers, then completes the scene. The order
// matters: parent links come first because CollectBones later walks the children of each object
// node, and objects are loaded before BindObjectNodes because it skips a record that has no object
// yet. An id that finds no node is not fatal; the link stays unset and the load goes on.
void LwsParser::Link(BaseObjectLoaderHandler* handler)
{
    TESS_GUARD_VOID(handler && handler->GetImportProperties(), Error, kLwsParserLinkSource, "importProperties",
                    "No import properties.");
    // Writes a short warning to the log and a fuller text to the handler. The format must hold
    // exactly two strings, the scene path and then the node name.
    auto report = [&](const char* log, const char* format, const LwsItem* item) {
        TESS_LOG(Core::LogLevel::Warning, kLwsParserLinkSource, "") << log;
        handler->AddLoadError(SceneError(format, m_scenePath, item->m_node->GetName()));
    };
    // Returns the first match in list order, so where two items carry the same id the earlier one
    // wins. The item itself is left out, so it can't become its own parent, goal or target.
    auto findOther = [&](const LwsItem* self, auto&& match) -> LwsItem* {
        for (LwsItem* other : m_nodeList)
            if (other != self && match(other)) return other;
        return nullptr;
    };
    auto byFullId = [&](const LwsItem* self, uint32_t id) {
        return findOther(self, [&](const LwsItem* other) { return other->m_fullId == id; });
    };

    for (LwsItem* item : m_nodeList) {
        Scenegraph::Node* node = item->m_node;
        node->UpdatePivotTransform();

        // Parents are matched by the text of the id, not by number, and a parent may stand before
        // or after its child in the list because all nodes exist by now.
        if (!item->m_parentIdText.empty()) {
            LwsItem* parent = findOther(item, [&](const LwsItem* other) {
                return !other->m_itemIdText.empty() && other->m_itemIdText == item->m_parentIdText;
            });
            if (parent)
                parent->m_node->AddChild(node);
            else
                report("Parent not found", "Error: while loading scene %s:\n\tunable to find parent for node %s\n",
                       item);
        }

        // An index of -1 means that no goal was given; 0 is a valid index.
        if (item->m_goalIndex != -1) {
            // A goal id names the kind of item by its first digit: objects
            // (object layers and nulls), lights, cameras or bones.
            const std::vector<LwsItem*>* candidates = nullptr;
            switch (item->m_goalKind) {
            case kLwsGoalLight: candidates = &m_lights; break;
            case kLwsGoalCamera: candidates = &m_cameras; break;
            case kLwsGoalBone: candidates = &m_bones; break;
            default: break;
            }
            // The index alone is ambiguous because kinds are matched separately: with goal index 2
            // and the light kind, an object with index 2 is passed over even if it comes earlier,
            // and only an item listed in m_lights is accepted. With no candidate list, the item's
            // own kind must be object or null.
            LwsItem* goal = findOther(item, [&](const LwsItem* other) {
                if (other->m_itemIndex != item->m_goalIndex) return false;
                if (candidates) return std::find(candidates->begin(), candidates->end(), other) != candidates->end();
                return other->m_kind == LwsItemKind::Object || other->m_kind == LwsItemKind::Null;
            });
            if (goal) {
                item->m_goal = goal->m_node;
                node->m_goalNode = goal->m_node;
            } else {
                report("Goal node not found", "Error: while loading scene %s:\n\tunable to find goal for node %s\n",
                       item);
            }
        }

        // Target, pole, position and follow ids are compared as whole numbers with m_fullId, and 0
        // means that the link was not given.
        if (item->m_targetId != 0) {
            if (LwsItem* target = byFullId(item, item->m_targetId)) {
                item->m_target = target->m_node;
                node->TargetNodeInput().AddLink(target->m_node);
            } else {
                report("Target node not found",
                       "Error: while loading scene %s:\n\tunable to find target node for node %s\n", item);
            }
        }
        if (item->m_poleId != 0) {
            if (LwsItem* pole = byFullId(item, item->m_poleId)) {
                item->m_pole = pole->m_node;
                node->SetPoleNode(pole->m_node);
            } else {
                report("Pole node not found", "Error: while loading scene %s:\n\tunable to find pole node for node %s\n",
                       item);
            }
        }
        // Unlike the target and the pole, the position node is recorded only on the item; nothing
        // is set on the node here.
        if (item->m_positionId != 0) {
            if (LwsItem* position = byFullId(item, item->m_positionId))
                item->m_position = position->m_node;
            else
                report("Position node not found",
                       "Error: while loading scene %s:\n\tunable to find position node for node %s\n", item);
        }
        if (item->m_followId != 0) {
            if (LwsItem* follow = byFullId(item, item->m_followId)) {
                SetFollowNode(item, follow->m_node);
            } else {
                report("Follow node not found",
                       "Error: while loading scene %s:\n\tunable to find follow node for node %s\n", item);
            }
        }

        // The three ids are copied to the node even when they are 0, but a node pointer is written
        // only for a nonzero id.
        Scenegraph::WSpringData* springs = node->GetWSpringData();
        springs->m_nodeId0 = item->m_springIds[0];
        springs->m_nodeId1 = item->m_springIds[1];
        springs->m_nodeId2 = item->m_springIds[2];
        for (int k = 0; k < 3; ++k) {
            if (item->m_springIds[k] == 0) continue;
            // Cleared first, so an id that finds no node leaves null here and in the node's spring
            // data. This search doesn't leave out the item itself and reports no error on a miss.
            item->m_springs[k] = nullptr;
            for (LwsItem* other : m_nodeList)
                if (other->m_fullId == item->m_springIds[k]) {
                    item->m_springs[k] = other->m_node;
                    break;
                }
            springs->m_nodes[k] = item->m_springs[k];
        }

        // Only object layers can borrow a skeleton. The source node is handed over as the root;
        // its bones are not copied or moved here.
        if (item->m_kind == LwsItemKind::Object && !item->m_useBonesFrom.empty()) {
            LwsItem* source =
                findOther(item, [&](const LwsItem* other) { return other->m_itemIdText == item->m_useBonesFrom; });
            if (source) {
                item->m_skeletonRoot = source->m_node;
                handler->SetSceneNodeSkeletonRoot(node, source->m_node);
            } else {
                report("UseBonesFrom node not found",
                       "Error: while loading scene %s:\n\tunable to find UseBonesFrom node for node %s\n", item);
            }
        }
    }

    // Two passes put the parentless cameras before the other parentless nodes among the children
    // added here, with list order kept within each group. Nodes that name a parent are left to the
    // parent links made above.
    for (LwsItem* item : m_nodeList)
        if (item->m_parentIdText.empty() && item->m_kind == LwsItemKind::Camera) m_scene->AddChild(item->m_node);
    for (LwsItem* item : m_nodeList)
        if (item->m_parentIdText.empty() && item->m_kind != LwsItemKind::Camera) m_scene->AddChild(item->m_node);

    for (LwsItem* deformer : m_splineDeformers) {
        for (LwsSplineEntry& entry : deformer->m_splineEntries) {
            char id[16];
            // Item ids are kept as text, so the number is written as lower-case hex without a
            // prefix to compare with them: 268435459 becomes "10000003". A 32-bit value needs at
            // most eight digits and the terminator, which fits the buffer.
            std::snprintf(id, sizeof(id), "%x", uint32_t(entry.m_splineItemId));
            LwsItem* spline = findOther(deformer, [&](const LwsItem* other) { return other->m_itemIdText == id; });
            // An entry without a spline stays in the list with a null node, so the handler still
            // gets the full count and must cope with null entries.
            entry.m_splineNode = spline ? spline->m_node : nullptr;
            if (!spline)
                handler->AddLoadError(SceneError(
                    "Error: while loading scene %s:\n\tunable to find spline node for deformer %s\n", m_scenePath,
                    deformer->m_node->GetName()));
        }
        // Called once the loop has filled in every entry's node, since the handler gets the
        // entries by pointer and count.
        handler->SetSceneSplineControls(deformer->m_node, deformer->m_splineEntries.data(),
                                        uint32_t(deformer->m_splineEntries.size()), deformer->m_lengthMode);
    }

    FinishSceneContainer();
    LoadSceneObjects(handler);
    BindObjectNodes(handler, true);
    // The index text is the item's place in the list, counted from "0", so the list order must be
    // final by now.
    for (size_t i = 0; i < m_nodeList.size(); ++i) m_nodeList[i]->m_indexText = std::to_string(i);
}

// A null source clears the item's follow node and leaves the node's own settings as they were.
// Otherwise the source, factor and offset of nine channels are copied from the item together with
// the delay, so m_follow must be filled in before the call.
void LwsParser::SetFollowNode(LwsItem* item, Scenegraph::Node* source)
{
    item->m_followNode = source;
    if (!source) return;
    Scenegraph::Node* node = item->m_node;
    node->m_positionSource = source;
    for (int c = 0; c < 9; ++c) {
        node->GetChannelFollow().source[c] = item->m_follow.m_channels[c];
        node->GetChannelFollow().factor[c] = item->m_follow.m_scales[c];
        node->GetChannelFollow().offset[c] = item->m_follow.m_offsets[c];
    }
    node->GetChannelFollow().delay = item->m_follow.m_timeSlip;
}

void LwsParser::FinishSceneContainer()
{
    m_scene->ResetInstanceCounts(nullptr);
    m_scene->Initialise(nullptr);
    m_scene->NotifyChildren(nullptr);
}

// Gives each object node the object its record loaded. Items without a record, or whose object
// failed to load, are skipped and keep their name and path.
void LwsParser::BindObjectNodes(BaseObjectLoaderHandler* handler, bool rename)
{
    for (LwsItem* item : m_nodeList) {
        if (item->m_kind != LwsItemKind::Object || !item->m_sceneObject || !item->m_sceneObject->m_object) continue;
        Object* object = item->m_sceneObject->m_object;
        item->m_objectPath = item->m_sceneObject->m_resolvedName;
        handler->SetSceneNodeObject(item->m_node, object, item->m_layerNumber);
        if (!rename) continue;
        // Layer numbers on items count from 1 and layer ids from 0, so layer number 1 looks up id
        // 0. The handler call above takes the number unshifted.
        ObjectLayer* layer = object->GetLayerById(item->m_layerNumber - 1);
        if (layer && !layer->m_name.empty()) {
            std::string drive, folder, name, extension;
            Core::SplitPath(item->m_sceneObject->m_writtenName, drive, folder, name, extension);
            // The name joins the file name from the scene text and the layer's name:
            // "objects/ship.lwo" with a layer "Hull" gives "ship: Hull". An unnamed layer leaves
            // the node's name alone.
            item->m_node->SetName((name + ": " + layer->m_name).c_str());
        }
    }
}

// Loads one object for each record, shared by all items that point to it. The node hierarchy must
// be linked first, or the bone lists would come out incomplete.
void LwsParser::LoadSceneObjects(BaseObjectLoaderHandler* handler)
{
    TESS_GUARD_VOID(handler && handler->GetImportProperties(), Error, kLwsParserLinkSource, "importProperties",
                    "No import properties.");
    for (const std::unique_ptr<LwsSceneObject>& record : m_scene->m_objectRecords) {
        // A record that already holds an object is passed over, so a repeated call doesn't load it
        // again.
        if (record->m_resolvedName.empty() || record->m_object) continue;
        // One bone list a layer number of the object, from its first node.
        std::vector<SceneLayerBones> boneLists;
        for (LwsItem* item : m_nodeList) {
            if (item->m_kind != LwsItemKind::Object || item->m_sceneObject != record.get()) continue;
            // When several nodes show the same layer of one object, the first in the list supplies
            // the bones, even if it has none. Two nodes on layer 1 and one on layer 2 give two
            // lists.
            if (std::any_of(boneLists.begin(), boneLists.end(),
                            [&](const SceneLayerBones& entry) { return entry.m_layerNumber == item->m_layerNumber; }))
                continue;
            boneLists.push_back({item->m_layerNumber, {}});
            CollectBones(boneLists.back().m_bones, item->m_node);
        }
        Object* object = handler->LoadObject(*record, boneLists);
        if (object) {
            m_scene->m_sceneObjects.push_back(object);
            // Set only on success. After a failure it stays null, which is what makes
            // BindObjectNodes skip the items of this record.
            record->m_object = object;
        } else {
            handler->AddLoadError(SceneError("Error: while loading scene %s:\n\tload of object filename %s (resolved to "
                                             "%s) failed - error loading object\n",
                                             m_scenePath, record->m_writtenName, record->m_resolvedName));
        }
    }
}

// A parent bone lands in the list before its children. The walk doesn't stop at nodes of other
// kinds, so bones under a child null or a child object layer are gathered too.
void LwsParser::CollectBones(std::vector<Scenegraph::Bone*>& bones, Scenegraph::BaseNode* node)
{
    if (!node) return;
    if (node->IsKindOf(Scenegraph::Bone::kPrime)) bones.push_back(static_cast<Scenegraph::Bone*>(node));
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) CollectBones(bones, node->GetChild(i));
}

// Compares file names only, without folders or case, so "objects/Ship.lwo" finds a record written
// as "ship.LWO". The first record that matches is returned, or null.
LwsSceneObject* LwsParser::FindSceneObject(const std::string& name) const
{
    const std::string wanted = Core::GetFileName(name);
    for (const std::unique_ptr<LwsSceneObject>& record : m_scene->m_objectRecords)
        if (Core::CompareNoCase(Core::GetFileName(record->m_writtenName), wanted) == 0) return record.get();
    return nullptr;
}

// Appends a new record without looking for an existing one; a caller that wants to share records
// must try FindSceneObject first. Returns null for an empty name or one that can't be resolved,
// and then no record is added.
LwsSceneObject* LwsParser::AddSceneObject(const std::string& name, BaseObjectLoaderHandler* handler)
{
    if (name.empty()) return nullptr;
    auto record = std::make_unique<LwsSceneObject>();
    // With an archive open or search folders set, an object the handler already holds under this
    // name is used as it stands, with no path lookup.
    if ((Core::g_currentZipFile || Core::HasSearchFolders()) && handler->FindLoadedObject(name)) {
        record->m_resolvedName = name;
        record->m_writtenName = name;
    } else {
        record->m_resolvedName = ResolveTexturePath(name, m_scenePath, ".dob");
        record->m_writtenName = name;
        if (record->m_resolvedName.empty()) {
            handler->AddLoadError(SceneError("Error: while loading scene %s:\n\tunable to find object filename %s - "
                                             "failed to locate and resolve filename\n",
                                             m_scenePath, name));
            return nullptr;
        }
    }
    // The scene takes ownership, so the local pointer is empty afterwards and the result is read
    // back from the list. The returned pointer stays valid as the list grows, because each record
    // has its own allocation.
    m_scene->m_objectRecords.push_back(std::move(record));
    return m_scene->m_objectRecords.back().get();
}

// Follows the same lookup order as AddSceneObject, but loads at once instead of leaving a record
// for later. Null means an empty name, a path that couldn't be resolved, or whatever the handler
// returns when its load fails.
MDDFile* LwsParser::FindMDD(const std::string& name, BaseObjectLoaderHandler* handler)
{
    if (name.empty()) return nullptr;
    if ((Core::g_currentZipFile || Core::HasSearchFolders()) && handler->FindLoadedMDD(name))
        return handler->LoadMDD(name);
    const std::string resolved = ResolveTexturePath(name, m_scenePath, ".dmd");
    if (!resolved.empty()) return handler->LoadMDD(resolved);
    handler->AddLoadError(SceneError(
        "Error: while loading scene %s:\n\tunable to find MDD filename %s - failed to locate and resolve filename\n",
        m_scenePath, name));
    return nullptr;
}

} // namespace Tessarine::TessarineResource
