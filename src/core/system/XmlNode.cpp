#include "core/system/XmlNode.h"

#include "core/system/LogMessage.h"
#include "core/system/XmlAttribute.h"
#include "core/system/OwnedPointers.h"

#include <strings.h>

namespace Tessarine::Core {

namespace {
const char* const g_xmlNodeSource = "System\\Xml";
}

XmlNode::~XmlNode()
{
    Clear();
}

bool XmlNode::AddChild(XmlNode* child)
{
    if (!child) {
        TESS_LOG(2, g_xmlNodeSource, "child != 0") << "invalid child";
        return false;
    }
    m_children.PushBack(child);
    return true;
}

bool XmlNode::AddAttribute(XmlAttribute* attribute)
{
    if (!attribute) {
        TESS_LOG(2, g_xmlNodeSource, "attribute != 0") << "invalid attribute";
        return false;
    }
    m_attributes.PushBack(attribute);
    return true;
}

// Without recursion, so that a deep tree cannot exhaust the stack: each
// node's children move to a work list before the node is deleted.
void XmlNode::DeleteChildren()
{
    if (m_children.GetCount() == 0) return;
    DynamicArray<XmlNode*> pending;
    for (XmlNode* child : m_children) pending.PushBack(child);
    m_children.SetCount(0);
    while (pending.GetCount() > 0) {
        XmlNode* node = pending[pending.GetCount() - 1];
        pending.SetCount(pending.GetCount() - 1);
        for (XmlNode* child : node->m_children) pending.PushBack(child);
        node->m_children.SetCount(0);
        delete node;
    }
}

void XmlNode::Clear()
{
    DeleteChildren();
    ClearAttributes();
    SetText(nullptr);
    m_name.clear();
}

void XmlNode::ClearAttributes()
{
    Core::DeleteOwned(m_attributes);
    m_attributes.SetCount(0);
}

XmlNode* XmlNode::GetChild(int32_t index) const
{
    if (index < 0 || index >= GetNumChildren()) {
        TESS_LOG(2, g_xmlNodeSource, "index < GetNumChildren()") << "index out of bounds";
        return nullptr;
    }
    return m_children[index];
}

XmlAttribute* XmlNode::GetAttribute(int32_t index) const
{
    if (index < 0 || index >= GetNumAttributes()) {
        TESS_LOG(2, g_xmlNodeSource, "index < GetNumAttributes()") << "index out of bounds";
        return nullptr;
    }
    return m_attributes[index];
}

XmlNode* XmlNode::GetRoot() const
{
    if (GetNumChildren() <= 0) {
        TESS_LOG(2, g_xmlNodeSource, "GetNumChildren() > 0") << "document has no root";
        return nullptr;
    }
    return m_children[0];
}

XmlAttribute* XmlNode::FindAttribute(const std::string& name) const
{
    for (XmlAttribute* attribute : m_attributes)
        if (strcasecmp(attribute->GetName().c_str(), name.c_str()) == 0) return attribute;
    return nullptr;
}

void XmlNode::SetText(std::string* text)
{
    if (text == m_text) return;
    delete m_text;
    m_text = text;
}

} // namespace Tessarine::Core
