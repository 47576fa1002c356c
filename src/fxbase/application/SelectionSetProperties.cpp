#include "fxbase/application/SelectionSetProperties.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/property/Property.h"
#include "fxbase/application/XmlText.h"

namespace Tessarine::FXBase {

void SelectionSetProperties::AddEntry(const std::string& nodeGuid, const std::string& groupName,
                                      const std::string& propertyName, const std::string& value)
{
    if (!m_entries.empty()) {
        const Entry& last = m_entries.back();
        if (last.m_nodeGuid == nodeGuid && last.m_groupName == groupName && last.m_propertyName == propertyName)
            return;
    }
    m_entries.push_back({nodeGuid, groupName, propertyName, value});
}

namespace {
Property* FindLayerProperty(Layer* layer, const std::string& nodeGuid, const std::string& groupName,
                            const std::string& propertyName)
{
    Node* node = layer ? layer->FindNodeByGuid(nodeGuid) : nullptr;
    return node ? node->FindProperty(groupName, propertyName) : nullptr;
}
} // namespace

void SelectionSetProperties::Capture(const SelectionSet* set, Layer* layer)
{
    m_entries.clear();
    if (!set) return;
    for (const SelectionSet::SelectedProperty& ids : set->m_properties) {
        Property* property = FindLayerProperty(layer, ids.m_nodeGuid, ids.m_groupName, ids.m_propertyName);
        if (!property) continue;
        std::string value;
        property->ToString(value);
        AddEntry(ids.m_nodeGuid, ids.m_groupName, ids.m_propertyName, value);
    }
}

void SelectionSetProperties::Apply(Layer* layer) const
{
    for (const Entry& entry : m_entries)
        if (Property* property = FindLayerProperty(layer, entry.m_nodeGuid, entry.m_groupName, entry.m_propertyName))
            property->FromText(entry.m_value.c_str());
}

SelectionSetProperties* SelectionSetProperties::Clone() const
{
    SelectionSetProperties* copy = new SelectionSetProperties();
    copy->m_name = m_name;
    for (const Entry& entry : m_entries)
        copy->AddEntry(entry.m_nodeGuid, entry.m_groupName, entry.m_propertyName, entry.m_value);
    return copy;
}

bool SelectionSetProperties::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, "Application\\SelectionSetProperties");
    if (!stream) return false;
    stream->Printf("\t\t\t<SelectionSetProperties name=\"%s\">\n", EscapeXmlAttribute(m_name).c_str());
    for (const Entry& entry : m_entries)
        stream->Printf(
            "\t\t\t\t<SelectionSetProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\" value=\"%s\"/>\n",
            EscapeXmlAttribute(entry.m_nodeGuid).c_str(), EscapeXmlAttribute(entry.m_groupName).c_str(),
            EscapeXmlAttribute(entry.m_propertyName).c_str(), EscapeXmlAttribute(entry.m_value).c_str());
    stream->Printf("\t\t\t</SelectionSetProperties>\n");
    return true;
}

} // namespace Tessarine::FXBase
