#pragma once
// An element of the XML tree: a name, its attributes in document order, its
// child elements and at most one text. A node owns everything below it.

#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class XmlAttribute;

class XmlNode {
public:
    XmlNode() = default;
    virtual ~XmlNode();

    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Both take ownership; null is refused.
    bool AddChild(XmlNode* child);
    bool AddAttribute(XmlAttribute* attribute);

    // Deletes children, attributes and text and empties the name.
    void Clear();
    void ClearAttributes();

    int32_t GetNumChildren() const { return m_children.GetCount(); }
    int32_t GetNumAttributes() const { return m_attributes.GetCount(); }
    // Null (and a log record) for an index outside the array.
    XmlNode* GetChild(int32_t index) const;
    XmlAttribute* GetAttribute(int32_t index) const;
    // The first child: on a document, its root element.
    XmlNode* GetRoot() const;
    // The first attribute with that name, compared without regard to case.
    XmlAttribute* FindAttribute(const std::string& name) const;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Null when the element has no text.
    const std::string* GetText() const { return m_text; }
    // Replaces the text; takes ownership.
    void SetText(std::string* text);

private:
    void DeleteChildren();

    std::string m_name;
    DynamicArray<XmlNode*> m_children;
    DynamicArray<XmlAttribute*> m_attributes;
    std::string* m_text = nullptr;
};

} // namespace Tessarine::Core
