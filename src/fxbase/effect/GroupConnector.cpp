/*
 * Keeps, edits and writes the link lists of group connectors. Loaded links enter through AddLink
 * or AddOuterLink, which pick the list by mode number, and leave through the Save methods as
 * GCLink elements carrying the same numbers. A connector writes all six lists, while an instance
 * writes its id and the outer three. The free functions at the end search and erase in any such
 * list by comparing ids as text.
 */
#include "fxbase/effect/GroupConnector.h"

#include "core/system/Stream.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

namespace {

// Writes one element per link in list order. An empty child id is left out altogether, and
// GroupNode::ReadDocumentElement turns the missing attribute back into an empty string. The
// escaped strings are temporaries that live until the Printf call ends, which is why they are
// built inside it.
void SaveLinks(Core::Stream& s, int32_t mode, const std::vector<GroupConnectorLink>& links)
{
    for (const GroupConnectorLink& link : links) {
        if (link.m_childId.empty())
            s.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"%s\"/>\n", mode, XmlFormat::Escape(link.m_id).c_str());
        else
            s.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"%s\" childId=\"%s\"/>\n", mode,
                     XmlFormat::Escape(link.m_id).c_str(), XmlFormat::Escape(link.m_childId).c_str());
    }
}

// Input links differ from plain ones by the inputName attribute, which is written even when empty:
// on loading, a link of mode 4 or 5 without that attribute is refused.
void SaveInputLinks(Core::Stream& s, int32_t mode, const std::vector<GroupConnectorInputLink>& links)
{
    for (const GroupConnectorInputLink& link : links) {
        if (link.m_childId.empty())
            s.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"%s\" inputName=\"%s\"/>\n", mode,
                     XmlFormat::Escape(link.m_id).c_str(), XmlFormat::Escape(link.m_inputName).c_str());
        else
            s.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"%s\" childId=\"%s\" inputName=\"%s\"/>\n", mode,
                     XmlFormat::Escape(link.m_id).c_str(), XmlFormat::Escape(link.m_childId).c_str(),
                     XmlFormat::Escape(link.m_inputName).c_str());
    }
}

} // namespace

bool GroupConnectorOuterLinks::AddOuterLink(int32_t mode, const std::string& id, const std::string& childId,
                                            const std::string* inputName)
{
    switch (mode) {
    case CONNECTOR_OUTER_CHILDREN: m_outerChildren.push_back({id, childId}); return true;
    case CONNECTOR_OUTER_PARENTS: m_outerParents.push_back({id, childId}); return true;
    case CONNECTOR_OUTER_INPUTS:
        // Null means that the attribute was absent and rejects the link; an empty name is still
        // accepted.
        if (!inputName) return false;
        m_outerInputs.push_back({id, childId, std::string(), *inputName});
        return true;
    default: return false;
    }
}

void GroupConnectorOuterLinks::SaveOuterLinks(Core::Stream& stream) const
{
    SaveLinks(stream, CONNECTOR_OUTER_CHILDREN, m_outerChildren);
    SaveLinks(stream, CONNECTOR_OUTER_PARENTS, m_outerParents);
    SaveInputLinks(stream, CONNECTOR_OUTER_INPUTS, m_outerInputs);
}

// The result points into this connector, so it is valid only as long as the connector stays where
// it is. Modes 4 and 5 give null because their lists have another element type.
std::vector<GroupConnectorLink>* GroupConnector::GetLinkList(int32_t mode)
{
    switch (mode) {
    case CONNECTOR_INNER_CHILDREN: return &m_innerChildren;
    case CONNECTOR_INNER_PARENTS: return &m_innerParents;
    case CONNECTOR_OUTER_CHILDREN: return &m_outerChildren;
    case CONNECTOR_OUTER_PARENTS: return &m_outerParents;
    default: return nullptr;
    }
}

bool GroupConnector::AddLink(int32_t mode, const std::string& id, const std::string& childId,
                             const std::string* inputName)
{
    // Modes 0 to 3 are settled here and ignore inputName. What remains is either an input mode or
    // unknown.
    if (std::vector<GroupConnectorLink>* list = GetLinkList(mode)) {
        list->push_back({id, childId});
        return true;
    }
    if (mode != CONNECTOR_INNER_INPUTS && mode != CONNECTOR_OUTER_INPUTS) return false;
    if (!inputName) return false;
    // The mode is 4 or 5 by now, so the choice between the two lists is complete.
    auto& inputs = mode == CONNECTOR_INNER_INPUTS ? m_innerInputs : m_outerInputs;
    inputs.push_back({id, childId, std::string(), *inputName});
    return true;
}

void GroupConnector::Save(Core::Stream& s) const
{
    if (m_name.empty())
        s.Printf("\t\t\t<GroupConnector x=\"%d\" y=\"%d\" id=\"%s\" colour=\"%d\">\n", m_x, m_y,
                 XmlFormat::Escape(m_id).c_str(), m_colour);
    else
        s.Printf("\t\t\t<GroupConnector x=\"%d\" y=\"%d\" id=\"%s\" colour=\"%d\" name=\"%s\">\n", m_x, m_y,
                 XmlFormat::Escape(m_id).c_str(), m_colour, XmlFormat::Escape(m_name).c_str());
    // The links are nested in their connector's element, which is how the loader knows where they
    // belong: it adds each link to the connector read last.
    SaveLinks(s, CONNECTOR_INNER_CHILDREN, m_innerChildren);
    SaveLinks(s, CONNECTOR_INNER_PARENTS, m_innerParents);
    SaveLinks(s, CONNECTOR_OUTER_CHILDREN, m_outerChildren);
    SaveLinks(s, CONNECTOR_OUTER_PARENTS, m_outerParents);
    SaveInputLinks(s, CONNECTOR_INNER_INPUTS, m_innerInputs);
    SaveInputLinks(s, CONNECTOR_OUTER_INPUTS, m_outerInputs);
    s.Printf("\t\t\t</GroupConnector>\n");
}

void GroupConnectorInstance::Save(Core::Stream& s) const
{
    // Position, name and inner links are not repeated here; the id ties the record to the
    // connector in the group.
    s.Printf("\t\t\t<GroupConnector id=\"%s\">\n", XmlFormat::Escape(m_id).c_str());
    SaveOuterLinks(s);
    s.Printf("\t\t\t</GroupConnector>\n");
}

namespace GroupConnectorLinks {

int32_t Find(const std::vector<GroupConnectorLink>& links, const std::string& id, const std::string& childId)
{
    // Both ids must match, so an empty child id finds only a link to the node itself, not one to
    // its sub-node records.
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].m_id == id && links[i].m_childId == childId) return int32_t(i);
    return -1;
}

int32_t FindInput(const std::vector<GroupConnectorInputLink>& links, const std::string& id,
                  const std::string& childId, const std::string& inputName)
{
    // A node can feed several inputs, so the input name is part of the match.
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].m_id == id && links[i].m_childId == childId && links[i].m_inputName == inputName)
            return int32_t(i);
    return -1;
}

bool Remove(std::vector<GroupConnectorLink>& links, const std::string& id, const std::string& childId)
{
    const int32_t index = Find(links, id, childId);
    if (index < 0) return false;
    // Later links keep their order. If the same link is stored twice, the second one stays and
    // takes another call to remove.
    links.erase(links.begin() + index);
    return true;
}

bool RemoveInput(std::vector<GroupConnectorInputLink>& links, const std::string& id, const std::string& childId,
                 const std::string& inputName)
{
    const int32_t index = FindInput(links, id, childId, inputName);
    if (index < 0) return false;
    links.erase(links.begin() + index);
    return true;
}

} // namespace GroupConnectorLinks

} // namespace Tessarine::FXBase
