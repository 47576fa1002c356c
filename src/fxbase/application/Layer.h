#pragma once
// One track of a scene's timeline: the top-level nodes of one node graph,
// the layer's time segments, display groups, selection sets, presets and cue
// points, and the flags that decide whether it plays. The scene hands it
// update, render and events in layer-local time.

#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "fxbase/application/Time.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class CuePoint;
class DisplayGroup;
class Event;
class LoadContext;
class Node;
class SaveContext;
class Scene;
class SelectionSet;
class SelectionSetProperties;
struct FrameRenderInfo;
struct UpdateContext;

class Layer : public Core::RefCounter, public TreeNode {
public:
    struct GraphView {
        int32_t m_value = 96;
        int32_t m_value2 = 0;
        int32_t m_value3 = 0;
        float m_originX = 0.0f;
        float m_originY = 0.0f;
    };

    Layer();
    ~Layer() override;

    virtual void Update(UpdateContext& context);
    virtual void Render(FrameRenderInfo& info);
    virtual void RenderPass3(FrameRenderInfo& /*info*/) {}

    int GetTreeNodeType() const override { return TREENODE_LAYER; }
    void Accept(TreeNodeIterator* iterator) override;

    // Adds a reference; sets the layer of the node and its sub-nodes.
    bool AddNode(Node* node);
    // Sends a stop event and detaches; the reference stays with the caller.
    bool RemoveNode(Node* node);
    bool DeleteNode(Node* node);
    int32_t GetNumNodes() const { return int32_t(m_nodes.size()); }
    // Null (and a log record) for an index out of range.
    Node* GetNode(int32_t index) const;
    bool MoveNode(Node* node, Node* target, bool before);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetGuid() const { return m_guid; }
    void SetGuid(const std::string& guid);
    void NewGuid();
    bool GetExpanded() const { return m_expanded; }
    void SetExpanded(bool value) { m_expanded = value; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    bool ToggleVisible() { return m_visible = !m_visible; }
    bool GetSolo() const { return m_solo; }
    void SetSolo(bool value) { m_solo = value; }
    bool ToggleSolo() { return m_solo = !m_solo; }
    int32_t GetColour() const { return m_colour; }
    void SetColour(int32_t colour) { m_colour = colour; }
    Scene* GetScene() const { return m_scene; }
    void SetScene(Scene* scene) { m_scene = scene; }
    double GetLastUpdateTime() const { return m_lastUpdateTime; }
    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    // Frame time (hundredths of a second) of the layer's last rendered frame.
    double GetLastRenderedTime() const { return m_lastRenderedTime; }
    void SetLastRenderedTime(double time) { m_lastRenderedTime = time; }
    GraphView& GetGraphView() { return m_graphView; }
    void SetScratchRender(bool /*enabled*/) {}

    Node* FindRootNode() const;
    void RebuildNodeMaps();
    Node* FindNodeByGuid(const std::string& guid) const;
    Node* FindNodeByName(const std::string& name) const;
    std::string GetNodeGuid(Node* node) const;
    const std::vector<Node*>& GetSceneNodes() const { return m_sceneNodes; }
    void CollectNodes(std::vector<Node*>& nodes) const;
    void CollectNodesAt(double time, std::vector<Node*>& nodes) const;
    bool QueryAtTime(double time) const;
    bool SendEvent(Event& event);
    // The nodes of the sound pass (those of the sound player's and the
    // sound capture's classes), in the layer's order.
    const std::vector<Node*>& GetSoundNodes() const;

    // A copy that belongs to no scene.
    Layer* Clone(bool newGuids);
    bool Save(SaveContext* context);
    bool Load(LoadContext* context);

    // Takes ownership.
    bool AddDisplayGroup(DisplayGroup* group);
    // Clears the key on the nodes that name the group; does not delete it.
    bool RemoveDisplayGroup(DisplayGroup* group);
    DisplayGroup* FindDisplayGroup(int32_t key) const;
    int32_t GetNumDisplayGroups() const { return m_displayGroups.GetCount(); }
    DisplayGroup* GetDisplayGroup(int32_t index) const { return m_displayGroups[index]; }

    void AddSelectionSet(SelectionSet* set);
    void RemoveSelectionSet(SelectionSet* set);
    SelectionSet* FindSelectionSet(const std::string& name) const;
    int32_t GetNumSelectionSets() const { return m_selectionSets.GetCount(); }
    SelectionSet* GetSelectionSet(int32_t index) const { return m_selectionSets[index]; }

    void AddPreset(SelectionSetProperties* preset);
    void RemovePreset(SelectionSetProperties* preset);
    SelectionSetProperties* FindPreset(const std::string& name) const;
    int32_t GetNumPresets() const { return m_presets.GetCount(); }
    SelectionSetProperties* GetPreset(int32_t index) const { return m_presets[index]; }

    CuePoint* AddCuePoint();
    void AppendCuePoint(CuePoint* cuePoint);
    void RemoveCuePoint(CuePoint* cuePoint);
    void SortCuePoints();
    int32_t GetNumCuePoints() const { return int32_t(m_cuePoints.size()); }
    CuePoint* GetCuePoint(int32_t index) const { return m_cuePoints[size_t(index)]; }

private:
    void Clear();
    void SpanRootNode();
    void LoadEffect(LoadContext* context);
    // The few nodes that the frame's time queries and sound pass ask, kept
    // apart so that those passes do not read every node of a long layer.
    // Made again when the layer's nodes change; a node's class, and so
    // whether it is one of them, does not change once it is made.
    void NodesChanged() { m_nodeListsStale = true; }
    void RefreshNodeLists() const;

    std::string m_name;
    std::string m_guid;
    std::vector<Node*> m_nodes;
    mutable std::vector<Node*> m_timeQueryNodes;
    mutable std::vector<Node*> m_soundNodes;
    mutable bool m_nodeListsStale = true;
    bool m_expanded = false;
    Time m_time;
    double m_lastRenderedTime = 0.0;
    bool m_visible = true;
    bool m_solo = false;
    Scene* m_scene = nullptr;
    int32_t m_colour = 8881538;
    double m_lastUpdateTime = 0.0;
    std::map<std::string, Node*> m_nodesByGuid;
    std::map<Node*, std::string> m_guidsByNode;
    std::vector<Node*> m_sceneNodes;
    std::map<std::string, Node*> m_nodesByName;
    std::vector<CuePoint*> m_cuePoints;
    DynamicArray<DisplayGroup*> m_displayGroups;
    DynamicArray<SelectionSet*> m_selectionSets;
    DynamicArray<SelectionSetProperties*> m_presets;
    GraphView m_graphView;
};

} // namespace Tessarine::FXBase
