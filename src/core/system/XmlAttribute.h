#pragma once
// One attribute of an element of the XML tree: a name and a value.

#include <string>

namespace Tessarine::Core {

class XmlAttribute {
public:
    XmlAttribute() = default;
    XmlAttribute(const std::string& name, const std::string& value) : m_name(name), m_value(value) {}
    virtual ~XmlAttribute();

    const std::string& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }
    void SetName(const std::string& name) { m_name = name; }
    void SetValue(const std::string& value) { m_value = value; }

private:
    std::string m_name;
    std::string m_value;
};

} // namespace Tessarine::Core
