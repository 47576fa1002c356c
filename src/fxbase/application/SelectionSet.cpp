#include "fxbase/application/SelectionSet.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlText.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"

#include <algorithm>

namespace Tessarine::FXBase {

bool SelectionSet::GetPropertyIds(const Property* property, SelectedProperty& ids)
{
    const PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    const PropertyManager* manager = group ? group->GetManager() : nullptr;
    const Node* node = manager ? manager->GetOwnerNode() : nullptr;
    if (!node) return false;
    ids = {node->GetGuid(), group->GetName(), property->GetName()};
    return true;
}

void SelectionSet::SetFromLayer(Layer* layer)
{
    m_nodes.clear();
    m_properties.clear();
    m_layer = layer;
    if (!layer) return;
    std::vector<Node*> nodes;
    layer->CollectNodes(nodes);
    for (Node* node : nodes) {
        m_nodes.push_back(node->GetGuid());
        std::vector<Property*> properties;
        node->CollectProperties(properties);
        for (const Property* property : properties) {
            const PropertyGroup* group = property->GetParentGroup();
            m_properties.push_back({node->GetGuid(), group ? group->GetName() : std::string(), property->GetName()});
        }
    }
}

void SelectionSet::AddNode(const Node* node)
{
    if (node && !ContainsNode(node)) m_nodes.push_back(node->GetGuid());
}

void SelectionSet::RemoveNode(const Node* node)
{
    if (!node) return;
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node->GetGuid()), m_nodes.end());
}

bool SelectionSet::ContainsNode(const Node* node) const
{
    return node && std::find(m_nodes.begin(), m_nodes.end(), node->GetGuid()) != m_nodes.end();
}

void SelectionSet::AddProperty(const Property* property)
{
    SelectedProperty ids;
    if (GetPropertyIds(property, ids) && std::find(m_properties.begin(), m_properties.end(), ids) == m_properties.end())
        m_properties.push_back(ids);
}

void SelectionSet::RemoveProperty(const Property* property)
{
    SelectedProperty ids;
    if (!GetPropertyIds(property, ids)) return;
    const auto found = std::find(m_properties.begin(), m_properties.end(), ids);
    if (found != m_properties.end()) m_properties.erase(found);
}

bool SelectionSet::ContainsProperty(const Property* property) const
{
    SelectedProperty ids;
    return GetPropertyIds(property, ids) && ContainsPropertyIds(ids.m_nodeGuid, ids.m_groupName, ids.m_propertyName);
}

bool SelectionSet::ContainsPropertyIds(const std::string& nodeGuid, const std::string& groupName,
                                       const std::string& propertyName) const
{
    const SelectedProperty ids{nodeGuid, groupName, propertyName};
    return std::find(m_properties.begin(), m_properties.end(), ids) != m_properties.end();
}

SelectionSet* SelectionSet::Clone() const
{
    SelectionSet* copy = new SelectionSet();
    copy->m_name = m_name;
    copy->m_nodes = m_nodes;
    copy->m_properties = m_properties;
    return copy;
}

bool SelectionSet::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, "Application\\SelectionSet");
    if (!stream) return false;
    stream->Printf("\t\t\t<SelectionSet name=\"%s\">\n", EscapeXmlAttribute(m_name).c_str());
    for (const std::string& node : m_nodes)
        stream->Printf("\t\t\t\t<SelectedNode name=\"%s\"/>\n", EscapeXmlAttribute(node).c_str());
    for (const SelectedProperty& property : m_properties)
        stream->Printf("\t\t\t\t<SelectedProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\"/>\n",
                       EscapeXmlAttribute(property.m_nodeGuid).c_str(),
                       EscapeXmlAttribute(property.m_groupName).c_str(),
                       EscapeXmlAttribute(property.m_propertyName).c_str());
    stream->Printf("\t\t\t</SelectionSet>\n");
    return true;
}

} // namespace Tessarine::FXBase
