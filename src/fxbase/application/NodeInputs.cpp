/*
 * Turns a run-time node's inputs into a flat slot list, a tree of groups and the rectangles to
 * draw them. Collect fills the slots, Resolve builds the groups from the slot names, and Layout
 * then assigns positions. Groups point into the slot vector, so no slot may be added once Resolve
 * has run; a rebuild starts with Clear. Layout gives markers to ports only, so MarkPort has to
 * come before it.
 */
#include "fxbase/application/NodeInputs.h"

#include "fxbase/application/RuntimeNode.h"
#include "core/system/OwnedPointers.h"

namespace Tessarine::FXBase {

InputGroup::~InputGroup()
{
    // Deleting a group takes its whole subtree along; the slots belong to NodeInputs and are left
    // alone.
    Core::DeleteOwned(m_children);
}

void NodeInputs::Clear()
{
    Core::DeleteOwned(m_groups);
    m_groups.clear();
    m_slots.clear();
}

void NodeInputs::Collect(RuntimeNode* node, bool ownInputsOnly)
{
    if (!node) return;
    std::vector<RuntimeNodeInput*> inputs;
    node->GetNodeInputs(inputs);
    std::vector<std::string> resources;
    if (!ownInputsOnly) node->GetExposedResourceNames(resources);
    // Sized once: every node of a document keeps its slots.
    m_slots.reserve(m_slots.size() + inputs.size() + resources.size());
    for (RuntimeNodeInput* input : inputs) {
        if (!input || input->GetName().empty()) continue;
        if (ownInputsOnly && input->HasOwnerEnvelope()) continue;
        InputSlot slot;
        slot.m_name = input->GetName();
        slot.m_input = input;
        // Non-zero flags make the slot a port from the start. Links and MarkPort can only add
        // ports, not remove them.
        slot.m_port = input->GetFlags() != 0;
        m_slots.push_back(slot);
    }
    for (const std::string& name : resources) {
        if (name.empty()) continue;
        InputSlot slot;
        slot.m_name = name;
        m_slots.push_back(slot);
    }
}

void NodeInputs::MarkPort(const std::string& inputName)
{
    for (InputSlot& slot : m_slots)
        if (slot.m_name == inputName) slot.m_port = true;
}

// The runs of characters other than ':'; no part is empty.
static std::vector<std::string> SplitPath(const std::string& name)
{
    // A single ':' separates as well as "::": "::Light:Color" gives "Light" and "Color", and "::"
    // gives no parts.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && name[i] == ':') ++i;
        const size_t start = i;
        while (i < name.size() && name[i] != ':') ++i;
        if (i > start) parts.push_back(name.substr(start, i - start));
    }
    return parts;
}

void NodeInputs::Resolve(const std::vector<InputLink>& links)
{
    InputGroup* root = new InputGroup();
    root->m_open = true;
    // The root goes to index 0, which the group search below skips and Layout visits first.
    m_groups.insert(m_groups.begin(), root);

    for (InputSlot& slot : m_slots) {
        for (const InputLink& link : links)
            if (link.m_inputName == slot.m_name) slot.m_port = true;

        const std::vector<std::string> parts = SplitPath(slot.m_name);
        // A name of colons only has no parts; its short name stays empty and the slot lands in the
        // root.
        if (!parts.empty()) slot.m_shortName = parts.back();
        InputGroup* group = root;
        if (parts.size() > 1) {
            InputGroup* current = nullptr;
            // The last part names the slot, the others its groups. "Light::Sun::Color" makes
            // "Light" at the top level and "Sun" inside it with the path "Light::Sun"; a later
            // "Light::Size" reuses "Light".
            for (size_t k = 0; k + 1 < parts.size(); ++k) {
                // At the top level the groups after the root are searched.
                std::vector<InputGroup*>& siblings = current ? current->m_children : m_groups;
                InputGroup* found = nullptr;
                for (size_t s = current ? 0 : 1; s < siblings.size() && !found; ++s)
                    if (siblings[s]->m_name == parts[k]) found = siblings[s];
                if (!found) {
                    found = new InputGroup();
                    found->m_name = parts[k];
                    found->m_path = current ? current->m_path + "::" + parts[k] : parts[k];
                    // Null for a top-level group: the root is its neighbour in m_groups, not its
                    // parent. New groups also start closed.
                    found->m_parent = current;
                    siblings.push_back(found);
                }
                current = found;
            }
            group = current;
        }
        // This address holds only while m_slots does not reallocate.
        group->m_slots.push_back(&slot);
        slot.m_group = group;
    }
}

// y is a running cursor shared by the whole tree. With rows of 10, an open named group at 0 with
// two slots has its title at 0 to 10, rows to 30 and a final extent of 0 to 30. The unnamed root
// takes no title row. Slots inside a closed group keep their former rectangles.
static void LayoutGroup(InputGroup& group, int32_t rowHeight, int32_t& y)
{
    group.m_rect = {0, y, 130, y + rowHeight};
    if (!group.m_name.empty()) y += rowHeight;
    if (!group.m_open) return;
    for (InputSlot* slot : group.m_slots) {
        slot->m_rowRect = {0, y, 130, y + rowHeight};
        y += rowHeight;
    }
    for (InputGroup* child : group.m_children) {
        if (child->m_open) {
            LayoutGroup(*child, rowHeight, y);
        } else {
            child->m_rect = {0, y, 130, y + rowHeight};
            y += rowHeight;
        }
    }
    group.m_rect.m_bottom = y;
}

void NodeInputs::Layout(int32_t rowHeight)
{
    int32_t y = 0;
    for (InputGroup* group : m_groups) LayoutGroup(*group, rowHeight, y);

    // The first three markers stand in a column, the following ones in a row.
    int32_t x = -13;
    int32_t z = -11;
    int32_t k = 0;
    for (InputSlot& slot : m_slots) {
        if (!slot.m_port) continue;
        slot.m_markerRect = {x, z, x + 13, z + 13};
        // The step follows the placing, so the tops run -11, 2, 15, 28 at x = -13; the fifth
        // marker is the first to move right, to x = 1 at top 28.
        if (k > 2)
            x += 14;
        else
            z += 13;
        ++k;
    }
}

} // namespace Tessarine::FXBase
