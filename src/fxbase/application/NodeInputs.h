#pragma once
// Links between nodes (by GUID text, never by pointer) and the input slots
// and input groups a node or sub-node record derives from its run-time
// node's inputs, as the graph view lists them.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class RuntimeNode;
class RuntimeNodeInput;

struct ChildLink {
    std::string m_guid;       // node linked to
    std::string m_subNodeId;  // uid of one of its sub-node records, or empty
};

struct InputLink {
    std::string m_guid;          // node that feeds the input
    std::string m_childId;       // uid of its sub-node record, or empty
    std::string m_nodeInputName; // its input the link comes from (saved, not read back)
    std::string m_inputName;     // this node's input slot that the link feeds
};

struct InputRect {
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};

struct InputGroup;

struct InputSlot {
    std::string m_name;       // full name, possibly a "::"-separated path
    std::string m_shortName;  // last part of the path
    RuntimeNodeInput* m_input = nullptr; // null for exposed resources
    InputGroup* m_group = nullptr;
    InputRect m_rowRect;
    InputRect m_markerRect;
    bool m_port = false;
};

struct InputGroup {
    ~InputGroup();
    std::string m_name;   // one path part; empty for the root group
    std::string m_path;   // parts joined by "::"
    std::vector<InputSlot*> m_slots;      // not owned
    std::vector<InputGroup*> m_children;  // owned
    InputRect m_rect;
    InputGroup* m_parent = nullptr;
    bool m_open = false;
};

// The slots and groups of one node or sub-node record, rebuilt as a whole.
class NodeInputs {
public:
    NodeInputs() = default;
    ~NodeInputs() { Clear(); }

    NodeInputs(const NodeInputs&) = delete;
    NodeInputs& operator=(const NodeInputs&) = delete;

    // Deletes every group and empties both lists.
    void Clear();
    // Appends the run-time node's named inputs (only the standalone ones
    // with ownInputsOnly) and, unless ownInputsOnly, its exposed resources.
    void Collect(RuntimeNode* node, bool ownInputsOnly);
    // Sorts the collected slots into groups by their "::" paths and marks
    // the slots that the links feed as ports.
    void Resolve(const std::vector<InputLink>& links);
    // Marks every slot of that name as a port.
    void MarkPort(const std::string& inputName);
    // Rows, group extents and connection markers for the graph view.
    void Layout(int32_t rowHeight);

    std::vector<InputSlot>& GetSlots() { return m_slots; }
    const std::vector<InputSlot>& GetSlots() const { return m_slots; }
    const std::vector<InputGroup*>& GetGroups() const { return m_groups; }

private:
    std::vector<InputSlot> m_slots;
    std::vector<InputGroup*> m_groups; // the root group first; owned
};

} // namespace Tessarine::FXBase
