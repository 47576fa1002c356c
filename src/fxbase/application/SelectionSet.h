#pragma once
// A named selection of a layer's nodes (by GUID) and node properties.

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class SaveContext;

class SelectionSet {
public:
    struct SelectedProperty {
        std::string m_nodeGuid;
        std::string m_groupName;
        std::string m_propertyName;
    };

    SelectionSet() = default;
    virtual ~SelectionSet() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    void AddNode(const std::string& nodeGuid) { m_nodes.push_back(nodeGuid); }
    void AddProperty(const std::string& nodeGuid, const std::string& groupName,
                     const std::string& propertyName)
    {
        m_properties.push_back({nodeGuid, groupName, propertyName});
    }

    // A deep copy.
    SelectionSet* Clone() const;
    // Writes the <SelectionSet> element.
    bool Save(SaveContext* context) const;

    std::vector<std::string> m_nodes;
    std::vector<SelectedProperty> m_properties;

private:
    std::string m_name;
};

} // namespace Tessarine::FXBase
