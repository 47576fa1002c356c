#pragma once
// A LightWave scene as the engine holds it: the container node under which
// every top-level item of a loaded scene hangs, owning every node the load
// made, the objects and point caches it loaded, and what the scene file said
// of each item beside its run-time node (ids, links by id, plug-in data).
//
// A load reads the text scene (".lws") or, when the player reads its files
// from a project archive, the compiled scene (".lwc") written beside it.
// Release gives everything back through the handler that loaded it; the
// container must be released before it is destroyed.

#include "scenegraph/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class MDDFile;
class Object;

// One object file a scene uses, shared by every layer node of it.
struct LwsSceneObject {
    std::string m_resolvedName;
    std::string m_writtenName;
    Object* m_object = nullptr; // the loaded object (the scene's reference)
};

// One control point of a spline deformer as the scene stores it.
struct LwsSplineEntry {
    int32_t m_splineItemId = 0; // the spline item's id, written in decimal
    Scenegraph::Node* m_splineNode = nullptr;
    float m_values[3] = {0, 0, 0}; // the third is the point's curve parameter
    float m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// What a channel follower plug-in says.
struct LwsFollowData {
    int32_t m_channels[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    float m_scales[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    float m_offsets[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    float m_timeSlip = 0.0f;
};

enum class LwsItemKind : int32_t { Null, Object, Bone, Camera, Light, PointCache, Morph, SplineDeformer, Other };

// One item of the scene: its node and everything the file says of it that
// the node does not keep.
struct LwsItem {
    Scenegraph::Node* m_node = nullptr; // owned by the scene
    LwsItemKind m_kind = LwsItemKind::Null;
    std::string m_itemIdText;
    std::string m_parentIdText;
    std::string m_indexText;
    uint32_t m_fullId = 0;
    int32_t m_itemIndex = -1;
    int32_t m_goalIndex = -1;
    int32_t m_goalKind = 0;
    int32_t m_matchGoalOrientation = 0;
    uint32_t m_targetId = 0;
    uint32_t m_poleId = 0;
    uint32_t m_positionId = 0;
    uint32_t m_followId = 0;
    int32_t m_followReserve = -1;
    bool m_hasFollowData = false;
    LwsFollowData m_follow;
    uint32_t m_springIds[3] = {0, 0, 0};
    // Links resolved from the ids above.
    Scenegraph::Node* m_goal = nullptr;
    Scenegraph::Node* m_target = nullptr;
    Scenegraph::Node* m_pole = nullptr;
    Scenegraph::Node* m_position = nullptr;
    Scenegraph::Node* m_followNode = nullptr;
    Scenegraph::Node* m_springs[3] = {nullptr, nullptr, nullptr};
    // Object layers.
    LwsSceneObject* m_sceneObject = nullptr;
    std::string m_objectPath; // the loaded object's path, as a compiled scene stores it
    int32_t m_layerNumber = 0;
    int32_t m_subpatchLevel = 0;
    std::string m_useBonesFrom;
    Scenegraph::Node* m_skeletonRoot = nullptr;
    // Spline deformers.
    std::vector<LwsSplineEntry> m_splineEntries;
    int32_t m_lengthMode = 0;
    // Morph nodes: the weight envelopes by target name.
    std::vector<std::pair<std::string, Scenegraph::Envelope*>> m_morphTargets;
};

class LwsScene : public Scenegraph::Node {
public:
    LwsScene();
    ~LwsScene() override;

    // The compiled scene beside the path when reading from a project
    // archive, else the text scene. False when neither can be read.
    bool Load(const std::string& path, BaseObjectLoaderHandler* handler);
    // Deletes every node and gives back every object and cache.
    void Release(BaseObjectLoaderHandler* handler);
    // False when the file cannot be made or written whole.
    bool SaveCompiled(const std::string& path) const;
    bool WriteCompiled(Core::Stream& stream) const;

    // Every object file followed by its textures, then every cache file.
    void GetFiles(std::vector<std::string>& files) const;
    void GetObjectFiles(std::vector<std::string>& files) const;
    void GetTextureFiles(std::vector<std::string>& files) const;

    // Adopts the node; returns its record.
    LwsItem* AddSceneNode(Scenegraph::Node* node, LwsItemKind kind);
    // The record of a node of this scene, or null.
    LwsItem* FindItem(const Scenegraph::BaseNode* node) const;
    // Position in the scene's node list, -1 when absent.
    int32_t IndexOf(const Scenegraph::BaseNode* node) const;

    const std::string& GetFilename() const { return m_path; }
    void SetFilename(const std::string& path) { m_path = path; }
    uint32_t GetNodeCount() const { return uint32_t(m_items.size()); }
    Scenegraph::Node* GetSceneNode(uint32_t i) const { return i < m_items.size() ? m_items[i]->m_node : nullptr; }
    LwsItem* GetItem(uint32_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    // The first node with that name, or null.
    Scenegraph::Node* FindNodeByName(const std::string& name) const;

    std::vector<Object*> m_sceneObjects; // one reference each
    std::vector<MDDFile*> m_mddFiles;    // one reference each
    std::vector<std::unique_ptr<LwsSceneObject>> m_objectRecords;

private:
    std::string m_path;
    std::vector<std::unique_ptr<LwsItem>> m_items; // the scene's nodes, owned, in load order
};

} // namespace Tessarine::TessarineResource
