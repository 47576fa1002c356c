#pragma once
// The instance of a group node. It shares everything inside the group with
// its source group (the inner nodes, the internal parent links and the
// inner lists of every connector) and keeps outer lists of its own, so the
// same packed graph can be connected to different outer nodes at several
// places of a layer. Inner link edits made through it change the group.

#include "fxbase/effect/GroupConnector.h"
#include "fxbase/effect/Instance.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class GroupNode;

class GroupNodeInstance : public Instance {
public:
    GroupNodeInstance() = default;
    ~GroupNodeInstance() override = default;

    GraphRect GetGraphRect() const override;
    bool CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive) override;
    bool SaveExtra(SaveContext* context) override;
    virtual int32_t GetHighlight() const { return 255; }

    GroupConnectorInstance* FindConnectorInstance(const std::string& id);
    GroupConnectorInstance* AddConnectorInstance();
    int32_t GetNumConnectorInstances() const { return int32_t(m_connectors.size()); }
    GroupConnectorInstance* GetConnectorInstance(int32_t index);
    void CopyConnectorInstancesFrom(const GroupNodeInstance& source);

    // The group's link operations, with outer links kept by the instance.
    bool IsLinkedToConnector(const std::string& connectorId, Node* node, ChildNode* record);
    void AddConnectorLink(const std::string& connectorId, Node* node, ChildNode* record, const std::string& childId,
                          bool upstream, bool outer);
    void AddConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                               const std::string& inputName, bool outer);
    void RemoveConnectorLink(const std::string& connectorId, Node* node, const std::string& childId);
    void RemoveConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                  const std::string& inputName);

private:
    GroupNode* GetSourceGroup() const;
    GroupConnectorInstance& FindOrAddConnectorInstance(const std::string& id);

    std::vector<GroupConnectorInstance> m_connectors;
};

} // namespace Tessarine::FXBase
