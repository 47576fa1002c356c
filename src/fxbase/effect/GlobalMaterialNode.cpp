/*
 * Mirrors the materials of a layer in shared property groups, which are built when this node is
 * selected. A selection event makes OnEvent rebuild the groups from the layer's nodes and then
 * write their values into every collected material of the same name; a selection without this node
 * takes the groups away again. In between, OnPropertyChanged carries single edits to the same
 * targets. Both paths work on m_shared, whose m_groups and m_nodes hold borrowed pointers paired
 * by index, so these must not be used once the collected nodes or their groups are gone.
 */
#include "fxbase/effect/GlobalMaterialNode.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace Tessarine::FXBase {

namespace {

const char* const kCheckBoxes[] = {"Casts Shadows",
                                   "Lit",
                                   "Render Z Only",
                                   "Culling Enabled",
                                   "Subsurface Scatter Enabled",
                                   "Environment Map Enabled",
                                   "Reload Materials From LWO",
                                   "Tessellation Enabled",
                                   "Reflection Enabled",
                                   "Refraction Enabled"};
const PropertyChoice kYesNo[] = {{0, "No"}, {1, "Yes"}};
const PropertyChoice kNormalMapModes[] = {
    {0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}};
const PropertyChoice kAlphaModes[] = {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}};

// Orders groups by name without regard to case, so "glass" and "Glass" count as equal. The casts
// matter because std::tolower is undefined for negative char values.
bool LessWithoutCase(const PropertyGroup* a, const PropertyGroup* b)
{
    const std::string& x = a->GetName();
    const std::string& y = b->GetName();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
    });
}

} // namespace

GlobalMaterialNode::GlobalMaterialNode()
{
    SetName("Global Material Node");
}

GlobalMaterialNode::~GlobalMaterialNode()
{
    ClearSharedMaterials();
}

std::string GlobalMaterialNode::MaterialKey(const std::string& groupName)
{
    // The last dot decides: "Ship.Hull.Metal" gives "Metal", a name without a dot is its own key,
    // and a name ending in a dot gives an empty key.
    const size_t dot = groupName.rfind('.');
    return dot == std::string::npos ? groupName : groupName.substr(dot + 1);
}

void GlobalMaterialNode::ClearSharedMaterials()
{
    // The expanded state is read back before the groups go. The entries themselves stay in
    // m_shared with their names, so a later rebuild can open the same groups again.
    for (SharedMaterial& entry : m_shared)
        if (entry.m_group) entry.m_expanded = entry.m_group->GetExpanded();
    // The node lets go of the groups first; the loop below then drops the reference that each
    // entry holds.
    RemoveAllGroups();
    for (SharedMaterial& entry : m_shared) {
        if (entry.m_group) entry.m_group->Release();
        entry.m_group = nullptr;
        entry.m_groups.clear();
        entry.m_nodes.clear();
    }
}

void GlobalMaterialNode::RebuildSharedMaterials()
{
    ClearSharedMaterials();
    if (!m_layer) return;
    std::vector<Node*> nodes;
    m_layer->CollectNodes(nodes);
    std::vector<PropertyGroup*> added;
    for (Node* node : nodes) {
        // This node's own groups are clones of other nodes' materials and must not be gathered as
        // a source.
        if (node == this) continue;
        PropertyGroup* materials = node->FindGroup("Materials");
        // "Shared Materials" is looked up only when the node has no "Materials" group, so a node
        // with both contributes just the first.
        if (!materials) materials = node->FindGroup("Shared Materials");
        if (!materials) continue;
        for (int32_t i = 0; i < materials->GetNumGroups(); ++i) {
            PropertyGroup* group = materials->GetGroup(i);
            const std::string key = MaterialKey(group->GetName());
            auto entry = std::find_if(m_shared.begin(), m_shared.end(),
                                      [&](const SharedMaterial& shared) { return shared.m_name == key; });
            if (entry == m_shared.end()) {
                m_shared.push_back(SharedMaterial{nullptr, key, {}, {}, false});
                // push_back may reallocate the vector, so the old iterator is replaced by one to
                // the new last element.
                entry = m_shared.end() - 1;
            }
            entry->m_groups.push_back(group);
            entry->m_nodes.push_back(node);
            // The first material found under a name supplies the properties and values of the
            // shared group; later ones are only recorded as targets. With "A.Metal" and then
            // "B.Metal", the clone comes from "A.Metal" and both are listed under "Metal".
            if (!entry->m_group) {
                entry->m_group = group->Clone();
                entry->m_group->SetName(key);
                entry->m_group->SetExpanded(entry->m_expanded);
                added.push_back(entry->m_group);
            }
        }
    }
    // The stable sort keeps names that differ only in case in the order in which they were
    // collected.
    std::stable_sort(added.begin(), added.end(), LessWithoutCase);
    for (PropertyGroup* group : added) AddGroup(group);
}

void GlobalMaterialNode::PushSharedValues()
{
    // Brings all materials of one name to the values of the shared group, which right after a
    // rebuild are those of the first material found. Selecting the node is therefore enough to
    // change the others.
    for (SharedMaterial& entry : m_shared) {
        if (!entry.m_group) continue;
        const size_t count = std::min(entry.m_groups.size(), entry.m_nodes.size());
        for (size_t k = 0; k < count; ++k)
            for (int32_t p = 0; p < entry.m_group->GetNumProperties(); ++p) {
                Property* source = entry.m_group->GetProperty(p);
                Property* target = entry.m_groups[k]->FindProperty(source->GetName());
                // Materials of one name may have different properties; those the target lacks are
                // skipped.
                if (!target) continue;
                source->CopyTo(target);
                entry.m_nodes[k]->OnPropertyChanged(target);
            }
    }
}

void GlobalMaterialNode::OnEvent(Event& event)
{
    Node::OnEvent(event);
    if (event.GetType() != EVENT_SELECTIONCHANGED) return;
    if (static_cast<const SelectionChangedEvent&>(event).IsSelected(this)) {
        // The rebuild has to come first, since it fills the target lists that the push walks
        // through.
        RebuildSharedMaterials();
        PushSharedValues();
    } else {
        ClearSharedMaterials();
    }
}

int GlobalMaterialNode::OnPropertyChanged(Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        // The edited property is evaluated before the loop copies it to the targets.
        property->Evaluate(0.0f, true);
        for (SharedMaterial& entry : m_shared) {
            // Only a property that sits directly in a shared group is passed on. Entries without a
            // group are ruled out first, so a property with no parent group cannot match their
            // null pointer.
            if (!entry.m_group || entry.m_group != property->GetParentGroup()) continue;
            const size_t count = std::min(entry.m_groups.size(), entry.m_nodes.size());
            for (size_t k = 0; k < count; ++k) {
                Property* target = entry.m_groups[k]->FindProperty(property->GetName());
                if (!target) continue;
                property->CopyTo(target);
                entry.m_nodes[k]->OnPropertyChanged(target);
                Document* document = Document::GetCurrentDocument();
                if (m_layer && document) {
                    LayerChangeEvent change;
                    change.m_layer = m_layer;
                    // With both node and property set, GroupNode::OnEvent takes this as a value
                    // change and does not rebuild its exposed groups.
                    change.m_node = entry.m_nodes[k];
                    change.m_property = target;
                    document->SendEvent(change);
                    document->SendEvent(change);
                }
            }
        }
    }
    return Node::OnPropertyChanged(property);
}

bool GlobalMaterialNode::CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive)
{
    if (target)
        for (int32_t g = 0; g < GetNumGroups(); ++g) {
            PropertyGroup* group = GetGroup(g);
            // A group the target already has by name is left alone, so only missing ones are
            // cloned, ahead of the base class copy.
            if (target->FindGroup(group->GetName())) continue;
            PropertyGroup* clone = group->Clone();
            target->AddGroup(clone);
            clone->Release();
        }
    return Effect::CopyTo(target, newGuids, copyLinks, context, recursive);
}

bool GlobalMaterialNode::DescribeProperty(PropertyRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        // The names are matched exactly, case included. A check box property also answers a list
        // request, with No as 0 and Yes as 1.
        const bool checkBox = std::find(std::begin(kCheckBoxes), std::end(kCheckBoxes), name) != std::end(kCheckBoxes);
        switch (request.m_code) {
        case PropertyRequest::REQUEST_WIDGET_KIND:
            if (checkBox) return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX);
            if (name == "Normal Map Mode" || name == "Alpha Mode")
                return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN);
            if (name == "Colour") return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_COLOUR);
            break;
        case PropertyRequest::REQUEST_LIST_ENTRIES:
            if (checkBox) PropertyChoices::Append(request, kYesNo);
            else if (name == "Normal Map Mode") PropertyChoices::Append(request, kNormalMapModes);
            else if (name == "Alpha Mode") PropertyChoices::Append(request, kAlphaModes);
            else break;
            return true;
        case PropertyRequest::REQUEST_RANGE:
            if (name == "Object Dissolve" || name == "Subdivision Distance") {
                request.m_rangeMin = 0.0f;
                // Dissolve runs from 0 to 1 and the subdivision distance from 0 to 1000.
                request.m_rangeMax = name == "Object Dissolve" ? 1.0f : 1000.0f;
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Reached for requests without a property and for names or codes not answered above.
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
