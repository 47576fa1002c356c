#pragma once
// The records with which a group node joins its inner nodes to the nodes
// of the layer around it: connectors with six link lists, the group's
// internal parent links, and the outer lists an instance of the group keeps
// of its own.
//
// A connector carries connections in two directions. Into the group: each
// outer parent (mode 3) becomes the run-time parent of each inner child
// (mode 0) and feeds the inner inputs (mode 4). Out of the group: each inner
// parent (mode 1) becomes the parent of each outer child (mode 2) and feeds
// the outer inputs (mode 5). Links name nodes by GUID text.

#include "fxbase/application/XmlFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

using XmlFormat::kGroupNodeClassId;

struct GroupConnectorLink {
    std::string m_id;      // GUID text of the linked node
    std::string m_childId; // id of one of its sub-node records; empty for the node itself
    bool operator==(const GroupConnectorLink&) const = default;
};

struct GroupConnectorInputLink {
    std::string m_id;
    std::string m_childId;
    std::string m_nodeInputName; // connector links leave it empty and never save it
    std::string m_inputName;     // the linked node's input
    bool operator==(const GroupConnectorInputLink&) const = default;
};

struct InternalParentLink {
    std::string m_nodeId;
    std::string m_subNodeId;
    bool operator==(const InternalParentLink&) const = default;
};

// Link-list modes as the document numbers them.
enum GroupConnectorMode {
    CONNECTOR_INNER_CHILDREN = 0,
    CONNECTOR_INNER_PARENTS = 1,
    CONNECTOR_OUTER_CHILDREN = 2,
    CONNECTOR_OUTER_PARENTS = 3,
    CONNECTOR_INNER_INPUTS = 4,
    CONNECTOR_OUTER_INPUTS = 5,
};

// The three outer lists: a connector's own, or an instance's record of them.
struct GroupConnectorOuterLinks {
    std::vector<GroupConnectorLink> m_outerChildren;
    std::vector<GroupConnectorLink> m_outerParents;
    std::vector<GroupConnectorInputLink> m_outerInputs;

    // Appends a loaded link of mode 2, 3 or 5 (5 only with an input name);
    // other modes are ignored. Answers whether it was kept.
    bool AddOuterLink(int32_t mode, const std::string& id, const std::string& childId,
                      const std::string* inputName);
    // Writes the outer links as GCLink elements (modes 2, 3, 5).
    void SaveOuterLinks(Core::Stream& stream) const;
};

struct GroupConnector : GroupConnectorOuterLinks {
    std::string m_id;
    std::string m_name = "Connection";
    int32_t m_colour = 0x464646;
    int32_t m_x = 0;
    int32_t m_y = 0;
    std::vector<GroupConnectorLink> m_innerChildren;
    std::vector<GroupConnectorLink> m_innerParents;
    std::vector<GroupConnectorInputLink> m_innerInputs;

    // The list of a link mode 0 to 3, null for others.
    std::vector<GroupConnectorLink>* GetLinkList(int32_t mode);
    // Appends a loaded link: modes 0 to 3 always, 4 and 5 only with an
    // input name; other modes are ignored. Answers whether it was kept.
    bool AddLink(int32_t mode, const std::string& id, const std::string& childId, const std::string* inputName);
    // The whole GroupConnector element.
    void Save(Core::Stream& stream) const;
};

// The outer lists an instance of a group keeps for one of the group's
// connectors, matched by id.
struct GroupConnectorInstance : GroupConnectorOuterLinks {
    std::string m_id;
    void Save(Core::Stream& stream) const;
};

namespace GroupConnectorLinks {
// First link with the id and child id; -1 when none.
int32_t Find(const std::vector<GroupConnectorLink>& links, const std::string& id, const std::string& childId);
int32_t FindInput(const std::vector<GroupConnectorInputLink>& links, const std::string& id,
                  const std::string& childId, const std::string& inputName);
// Removes the first matching link; answers whether one was removed.
bool Remove(std::vector<GroupConnectorLink>& links, const std::string& id, const std::string& childId);
bool RemoveInput(std::vector<GroupConnectorInputLink>& links, const std::string& id, const std::string& childId,
                 const std::string& inputName);
} // namespace GroupConnectorLinks

} // namespace Tessarine::FXBase
