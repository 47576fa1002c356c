#include "fxbase/application/SelectionSet.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlText.h"

namespace Tessarine::FXBase {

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
        stream->Printf("\t\t\t\t<SelectedNode name=\"%s\" />\n", EscapeXmlAttribute(node).c_str());
    for (const SelectedProperty& property : m_properties)
        stream->Printf("\t\t\t\t<SelectedProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\" />\n",
                       EscapeXmlAttribute(property.m_nodeGuid).c_str(),
                       EscapeXmlAttribute(property.m_groupName).c_str(),
                       EscapeXmlAttribute(property.m_propertyName).c_str());
    stream->Printf("\t\t\t</SelectionSet>\n");
    return true;
}

} // namespace Tessarine::FXBase
