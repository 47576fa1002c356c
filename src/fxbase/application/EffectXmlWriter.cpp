/*
 * Serialises one node as an Effect element, straight into the save context's stream. Nested nodes
 * are written through their own Save between the opening and closing tags, so the element tree
 * follows the node tree. Text goes out as it is produced and nothing is rolled back: a false
 * result after the opening tag leaves an unfinished element in the stream, and the caller has to
 * treat the whole save as failed.
 */
#include "fxbase/application/EffectXmlWriter.h"
#include "fxbase/effect/Effect.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyManagerWriter.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

using XmlFormat::Escape;

namespace {

// A link lacking its guid or input name writes nothing, while childId and nodeInputName are
// dropped singly when empty. The tabs come from the caller because links appear at two depths,
// under a sub-node record and directly under the node.
void WriteInputLink(Core::Stream& s, const InputLink& link, const char* tabs)
{
    if (link.m_guid.empty() || link.m_inputName.empty()) return;
    s.Printf("%s<InputLink guid=\"%s\"", tabs, Escape(link.m_guid).c_str());
    if (!link.m_childId.empty()) s.Printf(" childId=\"%s\"", Escape(link.m_childId).c_str());
    if (!link.m_nodeInputName.empty()) s.Printf(" nodeInputName=\"%s\"", Escape(link.m_nodeInputName).c_str());
    s.Printf(" inputName=\"%s\"/>\n", Escape(link.m_inputName).c_str());
}

} // namespace

bool EffectXmlWriter::Write(SaveContext* saveContext, Node& node, const std::string& classId)
{
    // Both checks come before the first Printf, so this failure leaves no output behind.
    if (!saveContext || !saveContext->GetStream()) {
        TESS_LOG(2, "Application\\EffectXmlWriter", "false")
            << (saveContext ? "invalid scriptStream" : "invalid saveContext");
        return false;
    }
    Core::Stream& s = *saveContext->GetStream();
    const Node::GraphRect& rect = node.GetOwnGraphRect();
    // The indentation is fixed at three tabs, so a nested Effect is not indented deeper than its
    // parent.
    s.Printf("\t\t\t<Effect classId=\"%s\" expanded=\"%d\" thumbExpanded=\"%d\" visible=\"%d\"", Escape(classId).c_str(),
             int(node.GetExpanded()), int(node.GetThumbExpanded()), int(node.GetVisible()));
    if (!node.GetExdesc().empty()) s.Printf(" exdesc=\"%s\"", Escape(node.GetExdesc()).c_str());
    s.Printf(" name=\"%s\" guid=\"%s\" displayGroupKey=\"%d\" rect=\"%d %d %d %d\" colour=\"%d\" keyframeColour=\"%d\">\n",
             Escape(node.GetName()).c_str(), Escape(node.GetGuid()).c_str(), node.GetDisplayGroupKey(), rect.m_left,
             rect.m_top, rect.m_right, rect.m_bottom, node.GetColour(), node.GetKeyframeColour());
    if (!node.GetTime().Save(saveContext)) return false;
    // Node types with content of their own write it right after the time.
    if (auto* effect = dynamic_cast<Effect*>(&node); effect && !effect->SaveExtra(saveContext)) {
        TESS_LOG(2, "Effect\\Effect", "false") << "unable to save content";
        return false;
    }
    // Each list element is left out when its list is empty.
    if (node.GetNumChildNodes() > 0) {
        s.Printf("\t\t\t\t<CNS>\n");
        for (int32_t i = 0; i < node.GetNumChildNodes(); ++i) {
            const Node::ChildNode* record = node.GetChildNode(i);
            s.Printf("\t\t\t\t\t<CN name=\"%s\" uid=\"%s\" visible=\"%d\" rl=\"%d\" rt=\"%d\" rr=\"%d\" rb=\"%d\">\n",
                     Escape(record->m_name).c_str(), Escape(record->m_uid).c_str(), int(record->m_visible),
                     record->m_rect.m_left, record->m_rect.m_top, record->m_rect.m_right, record->m_rect.m_bottom);
            if (!record->m_childLinks.empty()) {
                s.Printf("\t\t\t\t\t\t<CLS>\n");
                // Inside a sub-node record the links use the short forms CL and nid; the node's
                // own links below use ChildLink and subNodeId for the same two fields.
                for (const ChildLink& link : record->m_childLinks)
                    s.Printf("\t\t\t\t\t\t\t<CL guid=\"%s\" nid=\"%s\"/>\n", Escape(link.m_guid).c_str(),
                             Escape(link.m_subNodeId).c_str());
                s.Printf("\t\t\t\t\t\t</CLS>\n");
            }
            if (!record->m_inputLinks.empty()) {
                s.Printf("\t\t\t\t\t\t<ILS>\n");
                // ILS was opened because the list has entries, so it can still end up empty if
                // WriteInputLink skips them all.
                for (const InputLink& link : record->m_inputLinks) WriteInputLink(s, link, "\t\t\t\t\t\t\t");
                s.Printf("\t\t\t\t\t\t</ILS>\n");
            }
            s.Printf("\t\t\t\t\t</CN>\n");
        }
        s.Printf("\t\t\t\t</CNS>\n");
    }
    if (node.GetNumChildLinks() > 0) {
        s.Printf("\t\t\t\t<CLS>\n");
        for (int32_t i = 0; i < node.GetNumChildLinks(); ++i) {
            // The cast selects access through a const Node, as the link is only read here.
            const ChildLink& link = static_cast<const Node&>(node).GetChildLink(i);
            s.Printf("\t\t\t\t\t<ChildLink guid=\"%s\" subNodeId=\"%s\"/>\n", Escape(link.m_guid).c_str(),
                     Escape(link.m_subNodeId).c_str());
        }
        s.Printf("\t\t\t\t</CLS>\n");
    }
    if (node.GetNumInputLinks() > 0) {
        s.Printf("\t\t\t\t<InputLinks>\n");
        for (int32_t i = 0; i < node.GetNumInputLinks(); ++i) WriteInputLink(s, node.GetInputLink(i), "\t\t\t\t\t");
        s.Printf("\t\t\t\t</InputLinks>\n");
    }
    PropertyManagerWriter::Write(s, node, 4, saveContext->Query());
    // The first nested node that fails ends the save at once, before its later siblings and the
    // closing tag are written.
    for (uint32_t i = 0; i < node.GetNumSubNodes(); ++i)
        if (!node.GetSubNode(i)->Save(saveContext)) return false;
    s.Printf("\t\t\t</Effect>\n");
    return true;
}

} // namespace Tessarine::FXBase
