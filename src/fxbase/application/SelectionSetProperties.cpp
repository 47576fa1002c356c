#include "fxbase/application/SelectionSetProperties.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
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

SelectionSetProperties* SelectionSetProperties::Clone() const
{
    SelectionSetProperties* copy = new SelectionSetProperties();
    copy->m_name = m_name;
    copy->m_entries = m_entries;
    return copy;
}

bool SelectionSetProperties::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, "Application\\SelectionSetProperties");
    if (!stream) return false;
    stream->Printf("\t\t\t<SelectionSetProperties name=\"%s\">\n", EscapeXmlAttribute(m_name).c_str());
    for (const Entry& entry : m_entries)
        stream->Printf(
            "\t\t\t\t<SelectionSetProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\" value=\"%s\" />\n",
            EscapeXmlAttribute(entry.m_nodeGuid).c_str(), EscapeXmlAttribute(entry.m_groupName).c_str(),
            EscapeXmlAttribute(entry.m_propertyName).c_str(), EscapeXmlAttribute(entry.m_value).c_str());
    stream->Printf("\t\t\t</SelectionSetProperties>\n");
    return true;
}

} // namespace Tessarine::FXBase
