#pragma once
// The document-side node: one box of a layer's node graph as the author
// edited it, and the base of every node type. It owns its settings (through
// its property manager), a time bar, sub-nodes, links to other nodes by
// GUID and sub-node records, and drives the run-time node that does its
// work: every frame it evaluates its settings, hands its time bar,
// visibility and colour to the run-time node and passes update, render and
// events on to its sub-nodes.
//
// A top-level node's time segments are in its layer's local time, a
// sub-node's in its parent's; each receiver gets event times relative to its
// own start.

#include "core/math/Vector3.h"
#include "core/system/NodeMemory.h"
#include "core/system/RefCounter.h"
#include "fxbase/application/NodeInputs.h"
#include "fxbase/application/Time.h"
#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/property/PropertyManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FXBase {

class DisplayGroup;
class Event;
class Layer;
class LoadContext;
class Property;
class PropertyRequest;
class RuntimeEnvelope;
class RuntimeNode;
class RuntimeNodeInput;
class SaveContext;
struct FrameRenderInfo;
struct UpdateContext;

// What every pass of the frame over a layer's nodes reads or writes: whether
// the node shows, what the frame did with it, its sub-nodes and its time
// bar's span, and what its update hands its run-time node (the colour, and
// the run-time node standing in for its own). A base of Node, so that it
// lies in the node's first cache lines beside the vtable pointer (a class's
// own members come after its bases): a pass over a long layer then reads
// one or two lines a node.
class NodeFrameWords {
protected:
    NodeFrameWords() = default;
    ~NodeFrameWords() = default;

    bool m_visible = true;
    bool m_renderedThisFrame = false;
    bool m_renderedLastFrame = false;
    bool m_updatedThisFrame = true;
    int32_t m_lastPass = -1;
    std::vector<Node*> m_subNodes;
    Time m_time;
    int32_t m_colour = 0x808080;
    RuntimeNode* m_overrideSceneNode = nullptr;
    // The run-time node of the node type's own binding (Effect keeps it in
    // step with the binding): the frame writes the time bar and active flag
    // straight into it, without reading the binding that lies lines away.
    Scenegraph::BaseNode* m_boundNode = nullptr;
};

class Node : public Core::RefCounter, public NodeFrameWords, public PropertyManager {
public:
    TESS_NODE_MEMORY

    class ChildNode;

    struct GraphRect {
        int32_t m_left = 0;
        int32_t m_top = 0;
        int32_t m_right = 130;
        int32_t m_bottom = 22;
        bool operator==(const GraphRect&) const = default;
    };

    Node();
    ~Node() override;

    // --- the node's interface to node types -----------------------------

    // 0 for an effect, 1 for an instance.
    virtual int IsInstance() const = 0;
    virtual bool Save(SaveContext* context) = 0;
    // Rebuilds the input slots, pushes the properties into the run-time
    // node and picks the keyframe colour when none was loaded.
    virtual bool Activate();
    virtual void Update(UpdateContext& context);
    virtual void Render(FrameRenderInfo& info);
    virtual void PostRender(FrameRenderInfo& info);
    virtual void OnEvent(Event& event);
    // Called by the loader right after creating the node.
    virtual void SetDocumentVersion(int32_t version);
    virtual Property* CreateProperty(const std::string& groupName, const std::string& name);
    // Why a document's group (its path from the outermost group) is none of
    // the node's, when the node can say more than that its property was not
    // found (a group named after a material the node's model lacks); empty
    // when it cannot. The reader logs the answer once for the group, in
    // place of one record for each of its properties.
    virtual std::string ExplainUnknownGroup(const std::vector<std::string>& groups) const;
    virtual void RebuildGraph();
    virtual bool QueryAtTime(double time);
    // Whether QueryAtTime can say yes: a layer asks only the nodes that
    // answer, so a class that overrides QueryAtTime says so here. Fixed for
    // the node's life.
    virtual bool AnswersTimeQueries() const;
    // Whether all the node draws is drawn again every frame from the
    // frame's own state, nothing of it kept from one render to the next (no
    // image drawn once and shown again, no history of earlier frames):
    // then a render whose draws rasterize nothing leaves the next frame as
    // it would have been. Unknown kinds answer no.
    virtual bool DrawsAfreshEachFrame() const { return false; }
    // The embedded run-time node (null for none).
    virtual RuntimeNode* GetSceneNode() = 0;
    // Non-null only for the node type that is the root of a layer's
    // run-time scene.
    virtual RuntimeNode* GetRootScene();
    virtual int32_t GetColour() const;
    virtual int32_t GetTextColour() const;
    virtual GraphRect GetGraphRect() const;
    virtual bool ImportFile(const std::string& path);
    virtual std::string GetDescription() const;
    virtual Core::Vector3 GetPosition();
    virtual bool IsTimeDependent();
    virtual bool IsSourceAvailable() const;
    virtual bool AcceptsInputType(uint32_t runtimeTypeId) const;
    virtual bool CanConnectFrom(Node* other);
    virtual bool IsExporter() const;
    virtual int32_t GetNumChildLinks() const;
    virtual const ChildLink& GetChildLink(int32_t index) const;
    virtual ChildLink& GetChildLink(int32_t index);
    virtual int32_t GetNumInputLinks() const;
    virtual const InputLink& GetInputLink(int32_t index) const;
    virtual std::string GetName() const;
    // Fill target from this node (settings, time bar, links, sub-nodes).
    virtual bool CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive);
    virtual bool CopyAsInstanceTo(Node* target, bool newGuids, bool copyLinks, void* context,
                                  bool recursive);
    // Rewrites links from the old nodes' GUIDs to the new nodes'.
    virtual void RemapLinks(Node* source, const std::vector<Node*>& oldNodes,
                            const std::vector<Node*>& newNodes, bool clearUnmatched);
    virtual void RemapSubNodeLinks(Node* source);
    virtual Property* FindProperty(const std::string& groupName, const std::string& propertyName);
    virtual void ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record,
                                         bool ownInputsOnly);
    virtual void ListInputNames(std::vector<std::string>& names, bool ownInputsOnly);
    // Fills m_inputs from the run-time node; the base collects nothing.
    virtual void CollectInputSlots(bool ownInputsOnly);
    virtual RuntimeEnvelope* GetRuntimeValue(Property* property);
    // Node types push their property values into the run-time node here.
    virtual void ApplyProperties(RuntimeNode* node);
    // What each update hands the run-time node standing for this one (the
    // override when set, else the node's own): the time bar, the active
    // flag and the colour.
    virtual void WriteFrameToSceneNode();

    // Seams to the node types (effects and instances), which implement them:
    // the node type's class GUID (empty in the base) ...
    virtual std::string GetClassId() const;
    // Whether the class GUID is this text, without a copy of it.
    virtual bool HasClassId(const char* classId) const { return GetClassId() == classId; }
    // ... reading the node's element from a parsed document tree ...
    virtual bool Load(LoadContext* context);
    // ... an instance's source node (null in the base) ...
    virtual Node* GetSourceNode() const;
    // ... and, for an instance, a new instance of the same master, with one
    // reference (null in the base).
    virtual Node* CreateInstanceOfMaster();

    // --- property manager -------------------------------------------------

    int GetTreeNodeType() const override { return TREENODE_NODE; }
    void Accept(TreeNodeIterator* iterator) override;
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;

    // --- sub-nodes ----------------------------------------------------------

    uint32_t GetNumSubNodes() const { return uint32_t(m_subNodes.size()); }
    // Null (and a log record) for an index out of range.
    Node* GetSubNode(uint32_t index) const;
    // Appends, takes a reference, sets parent and layer (recursively).
    bool AddSubNode(Node* node);
    // Removes from the list after a stop event; the reference stays.
    bool DetachSubNode(Node* node);
    bool RemoveSubNode(Node* node);
    bool MoveSubNode(Node* node, Node* target, bool before);
    void SetLayerRecursive(Layer* layer, bool recursive);
    Layer* GetLayer() const { return m_layer; }
    void SetParent(Node* parent) { m_parent = parent; }
    Node* GetParent() const { return m_parent; }

    // --- identity and flags -------------------------------------------------

    const std::string& GetGuid() const { return m_guid; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    void AssignNewGuid();
    void SetName(const std::string& name) { m_name = name; }
    // Empty for most nodes, which keep no text for it.
    const std::string& GetExdesc() const;
    void SetExdesc(const std::string& exdesc);
    bool GetExpanded() const { return m_expanded; }
    void SetExpanded(bool value) { m_expanded = value; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    bool ToggleVisible() { return m_visible = !m_visible; }
    bool GetThumbExpanded() const { return m_thumbExpanded; }
    void SetThumbExpanded(bool value) { m_thumbExpanded = value; }
    bool GetEditorFlagA() const { return m_editorFlagA; }
    void SetEditorFlagA(bool value) { m_editorFlagA = value; }
    bool ToggleEditorFlagA() { return m_editorFlagA = !m_editorFlagA; }
    bool GetEditorFlagB() const { return m_editorFlagB; }
    void SetEditorFlagB(bool value) { m_editorFlagB = value; }
    bool ToggleEditorFlagB() { return m_editorFlagB = !m_editorFlagB; }
    bool GetEditorFlagC() const { return m_editorFlagC; }
    void SetEditorFlagC(bool value) { m_editorFlagC = value; }
    bool ToggleEditorFlagC() { return m_editorFlagC = !m_editorFlagC; }
    void SetColour(int32_t colour) { m_colour = colour; }
    // The graph editor's shape of the node: -1 for none, else 0 to 16.
    int32_t GetNodeShape() const { return m_nodeShape; }
    void SetNodeShape(int32_t shape) { m_nodeShape = shape; }
    int32_t GetGraphStyle() const { return m_graphStyle; }
    void SetGraphStyle(int32_t style) { m_graphStyle = style; }
    int32_t GetThumbnailStyle() const;
    const GraphRect& GetOwnGraphRect() const { return m_graphRect; }
    void SetGraphRect(const GraphRect& rect) { m_graphRect = rect; }
    int32_t GetDisplayGroupKey() const { return m_displayGroupKey; }
    void SetDisplayGroupKey(int32_t key) { m_displayGroupKey = key; }
    void SetDisplayGroup(DisplayGroup* group);
    DisplayGroup* GetDisplayGroup() const;
    int32_t GetKeyframeColour() const { return m_keyframeColour; }
    void SetKeyframeColour(int32_t colour) { m_keyframeColour = colour; }

    Time& GetTime() { return m_time; }
    // The handles the node shows over an editing viewport: made when first
    // asked for (a document that is only played has none).
    DragObjectManager& GetDragObjectManager()
    {
        if (!m_dragObjects) m_dragObjects = std::make_unique<DragObjectManager>();
        return *m_dragObjects;
    }
    const Time& GetTime() const { return m_time; }

    RuntimeNode* GetOutputSceneNode();
    void SetOverrideSceneNode(RuntimeNode* node) { m_overrideSceneNode = node; }
    RuntimeNodeInput* FindNodeInput(const std::string& name);

    // Depth-first, pre-order.
    Node* FindRootNode();
    void CollectNodes(std::vector<Node*>& nodes);
    void CollectActiveNodes(double time, std::vector<Node*>& nodes);

    // --- the frame cycle ---------------------------------------------------

    void BeginFrame();
    bool StoppedRendering() const { return m_renderedLastFrame && !m_renderedThisFrame; }
    void PrepareRender();
    void SetUpdatedRecursive(bool updated);
    bool GetUpdatedThisFrame() const { return m_updatedThisFrame; }
    void SetUpdatedThisFrame(bool updated) { m_updatedThisFrame = updated; }
    bool GetRenderedThisFrame() const { return m_renderedThisFrame; }
    int32_t GetLastPass() const { return m_lastPass; }

    int32_t GetGlobalStart() const;
    int32_t LayerTimeToLocal(int32_t time) const;
    int32_t LocalTimeToLayer(int32_t time) const;

    // --- links -------------------------------------------------------------

    void AddChildLink(const std::string& guid);
    void AddChildLink(Node* node);
    void AddChildLink(const std::string& guid, const std::string& subNodeId);
    void AddChildLink(Node* node, const std::string& subNodeId);
    void AppendChildLink(const ChildLink& link);
    void RemoveChildLink(const std::string& guid, const std::string& subNodeId);
    void RemoveChildLink(const std::string& guid);
    void RemoveChildLink(Node* node);
    void RemoveChildLink(Node* node, const std::string& subNodeId);
    void RemoveChildLink(const ChildLink& link);
    void ClearChildLinks() { m_childLinks.clear(); }

    // Appends unless an equal link exists; marks the slot as a port.
    void AddInputLink(const InputLink& link);
    void AddInputLink(const std::string& guid, const std::string& inputName);
    void AddInputLink(const std::string& guid, const std::string& childId, const std::string& inputName);
    void AddInputLink(Node* node, const std::string& inputName);
    void AddInputLink(Node* node, const std::string& childId, const std::string& inputName);
    // Appends without checks and without marking slots.
    void AppendInputLink(const std::string& guid, const std::string& childId,
                         const std::string& nodeInputName, const std::string& inputName);
    void AppendInputLink(Node* node, const std::string& nodeInputName, const std::string& inputName);
    void RemoveInputLink(const InputLink& link);
    void RemoveInputLink(Node* node, const std::string& inputName);
    void RemoveInputLinksToInput(const std::string& inputName);
    void ClearInputLinks() { m_inputLinks.clear(); }

    // --- sub-node records ----------------------------------------------------

    // Takes ownership.
    void AddChildNode(ChildNode* record);
    int32_t GetNumChildNodes() const { return int32_t(m_childNodes.size()); }
    ChildNode* GetChildNode(int32_t index) const;
    void ClearChildNodes();
    void RebuildChildNodeMaps();
    ChildNode* FindChildNode(const std::string& uid) const;
    std::string GetChildNodeId(ChildNode* record) const;

    // --- input slots -------------------------------------------------------

    // The slots are the graph view's: they are collected from the run-time
    // node and sorted by the links when first asked for after this, so a
    // document that is only played keeps none.
    void ResolveInputLinks();
    void ClearInputSlots()
    {
        m_inputsPending = false;
        m_inputs.Clear();
    }
    void LayoutInputs(int32_t rowHeight) { GetInputs().Layout(rowHeight); }
    NodeInputs& GetInputs()
    {
        if (m_inputsPending) CollectPendingInputs();
        return m_inputs;
    }

    // --- copies ------------------------------------------------------------

    // A new node of the same kind, filled by CopyTo; one reference for the caller.
    Node* Duplicate(bool newGuids, bool copyLinks, void* context, bool recursive);
    static void CopyLinks(Node* target, Node* source);
    std::string MapSubNodeGuid(Node* source, const std::string& guid) const;

protected:
    // The common part of CopyTo and CopyAsInstanceTo.
    bool CopyInto(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive,
                  bool asInstance);

    std::string m_guid;
    std::string m_name = "Unnamed";
    std::unique_ptr<DragObjectManager> m_dragObjects;
    Layer* m_layer = nullptr;
    Node* m_parent = nullptr;
    bool m_expanded = false;
    bool m_editorFlagA = false;
    bool m_thumbExpanded = false;
    bool m_editorFlagB = true;
    // Beside the other flags: the frame words' pointer to the bound
    // run-time node fits in the node's lines so.
    bool m_editorFlagC = false;
    std::unique_ptr<std::string> m_exdesc;
    std::vector<ChildLink> m_childLinks;
    std::vector<InputLink> m_inputLinks;
    std::vector<ChildNode*> m_childNodes;
    // The sub-node records by uid and back: made by the first rebuild that
    // finds records (only nodes that wrap a scene have any).
    struct ChildNodeIndex {
        std::map<std::string, ChildNode*> byId;
        std::map<ChildNode*, std::string> idByNode;
    };
    std::unique_ptr<ChildNodeIndex> m_childNodeIndex;
    int32_t m_graphStyle = 0;
    int32_t m_nodeShape = -1;
    int32_t m_displayColour1 = 0xA6685D;
    int32_t m_displayColour2 = 0x677681;
    GraphRect m_graphRect;
    int32_t m_displayGroupKey = 0;
    int32_t m_keyframeColour = 0;
    NodeInputs m_inputs;
    // The slots are to be collected on the next GetInputs.
    bool m_inputsPending = false;

private:
    void CollectPendingInputs();
    void AddInputLinkRecord(const InputLink& link);
    void RebuildInputLinks(std::vector<InputLink> kept);
};

// A sub-node record: through it a node that wraps an imported scene exposes
// the scene's objects as linkable, property-bearing items.
class Node::ChildNode : public PropertyManager {
public:
    ChildNode();
    ~ChildNode() override;

    // Fills m_inputs from m_lightwaveNode.
    void CollectInputSlots(bool ownInputsOnly);
    void ResolveInputLinks();
    void ClearInputSlots() { m_inputs.Clear(); }
    void LayoutInputs(int32_t rowHeight) { m_inputs.Layout(rowHeight); }
    RuntimeEnvelope* GetRuntimeValue(Property* property);

    std::string m_name;
    std::string m_uid;
    std::string m_info; // shown beside the name in the graph, not saved
    RuntimeNode* m_lightwaveNode = nullptr; // owned
    std::vector<ChildLink> m_childLinks;
    std::vector<InputLink> m_inputLinks;
    std::vector<ChildLink> m_sceneChildLinks;  // derived from the scene, not saved
    std::vector<InputLink> m_sceneInputLinks;  // derived from the scene, not saved
    NodeInputs m_inputs;
    GraphRect m_rect = {0, 30, 130, 60};
    int32_t m_colour = 0x808080;
    bool m_flag = false;
    bool m_visible = true;
};

} // namespace Tessarine::FXBase
