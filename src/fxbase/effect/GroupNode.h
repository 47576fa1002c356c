#pragma once
// The node type that packs part of a layer's node graph into one node. The
// nodes inside are its sub-nodes. It adds a transform (a run-time Node that
// the inner nodes named by its internal parent links hang below),
// connectors whose link lists carry parent-child relations and input
// connections across the group's boundary, the inner nodes' group-visible
// properties shown in one property group per inner node (exposed groups,
// always after the group's own two groups), and the inner nodes' inputs as
// inputs of the group, named "<inner node>::<input>".

#include "fxbase/effect/Effect.h"
#include "fxbase/effect/GroupConnector.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class GroupNode : public Effect {
public:
    GroupNode();
    ~GroupNode() override;

    bool Activate() override;
    void Update(UpdateContext& context) override;
    void OnEvent(Event& event) override;
    GraphRect GetGraphRect() const override;
    void ApplyProperties(RuntimeNode* node) override;
    bool CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive) override;
    void ListInputNames(std::vector<std::string>& names, bool ownInputsOnly) override;
    bool SaveExtra(SaveContext* context) override;
    // The exposed groups belong to the inner nodes and are not written.
    bool Save(SaveContext* context) override;
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;

    virtual int32_t GetHighlight() const { return 255; }
    // 1: a three-dimensional transform.
    int32_t GetTransformKind() const override { return 1; }

    Scenegraph::Node* GetTransformNode() { return &m_transformNode; }

    // --- connectors -----------------------------------------------------------

    GroupConnector* AddConnector();
    void RemoveConnector(const std::string& id);
    GroupConnector* FindConnector(const std::string& id);
    int32_t GetNumConnectors() const { return int32_t(m_connectors.size()); }
    GroupConnector* GetConnector(int32_t index);

    // Link edits. A node is matched by its GUID, a sub-node record by its id;
    // no record matches an empty child id. Unknown connector ids and null
    // nodes change nothing.
    virtual bool IsLinkedToConnector(const std::string& connectorId, Node* node, ChildNode* record);
    // Neither flag: inner children; upstream: inner parents; outer: outer
    // children; both: outer parents.
    virtual void AddConnectorLink(const std::string& connectorId, Node* node, ChildNode* record,
                                  const std::string& childId, bool upstream, bool outer);
    virtual void AddConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                       const std::string& inputName, bool outer);
    virtual void RemoveConnectorLink(const std::string& connectorId, Node* node, const std::string& childId);
    virtual void RemoveConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                          const std::string& inputName);

    // Node's RemapLinks, then every link id equal to the GUID of old node k
    // becomes that of new node k. Answers the number of connectors.
    int32_t RemapConnectorNodeIds(Node* source, const std::vector<Node*>& oldNodes,
                                  const std::vector<Node*>& newNodes);
    void CopyConnectorsFrom(GroupNode* source, bool newIds, bool outerLinks);
    // Node's link copy, then the inner link ids mapped to this group's
    // sub-nodes by position. Answers the number of connectors.
    int32_t CopyLinksFrom(Node* source);

    // --- internal parent links --------------------------------------------------

    void AddInternalParentLink(const std::string& nodeId, const std::string& subNodeId);
    bool HasInternalParentLink(const std::string& nodeId, const std::string& subNodeId) const;
    void RemoveInternalParentLink(const std::string& nodeId, const std::string& subNodeId);
    const std::vector<InternalParentLink>& GetInternalParentLinks() const { return m_internalParentLinks; }

    // --- layout, exposure ---------------------------------------------------------

    // Moves the rectangle left and up (never right or down) to the smallest
    // left and top of the sub-nodes' rectangles, keeping its size.
    void FitGraphRectToSubNodes();
    void RebuildExposedGroups();
    // For each input link of the group that feeds "<inner node>::<name>" for
    // one of the names, the node of the layer it comes from and the name.
    int32_t FindInnerInputSources(Node* innerNode, const std::vector<std::string>& inputNames,
                                  std::vector<Node*>& sources, std::vector<std::string>& names);

    bool IsActivated() const { return m_activated; }

    // The streaming document reader's share of a group's element: the
    // GroupConnector, GCLink and IntPLink elements inside the current node
    // (a group, or an instance of one). Answers whether the element was one
    // of them.
    static bool ReadDocumentElement(Node* current, const char* name, int32_t argc, const char** argv);

private:
    void BindTransformEnvelopes(Scenegraph::Node* node);
    void RemoveExposedGroups();

    Scenegraph::Node m_transformNode;
    std::vector<InternalParentLink> m_internalParentLinks;
    std::vector<GroupConnector> m_connectors;
    float m_transform[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1}; // position xyz, pitch, heading, bank, scale xyz
    int32_t m_inherit[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // position xyz, heading, pitch, bank, scale xyz
    int32_t m_worldPositionOnly = 0;
    int32_t m_inheritTime = 1;
    bool m_activated = false;
};

// The group a node stands for in the graph: the node itself when it is a
// group, the source group when it is an instance of one (with the instance
// written to instance), else null.
class GroupNodeInstance;
GroupNode* FindGroupOf(Node* node, GroupNodeInstance** instance);

} // namespace Tessarine::FXBase
