#pragma once
// A named selection of a layer's nodes (by GUID) and node properties (by
// node GUID, parent group name and property name).

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Layer;
class Node;
class Property;
class SaveContext;

class SelectionSet {
public:
    struct SelectedProperty {
        std::string m_nodeGuid;
        std::string m_groupName;
        std::string m_propertyName;
        bool operator==(const SelectedProperty&) const = default;
    };

    SelectionSet() = default;
    virtual ~SelectionSet() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    Layer* GetLayer() const { return m_layer; }
    int32_t GetFlag() const { return m_flag; }

    // Every node of the layer (sub-nodes included) with all its properties.
    void SetFromLayer(Layer* layer);
    // Unless the set holds the node already.
    void AddNode(const Node* node);
    // No duplicate test.
    void AddNodeId(const std::string& nodeGuid) { m_nodes.push_back(nodeGuid); }
    // Removes every entry of the node.
    void RemoveNode(const Node* node);
    bool ContainsNode(const Node* node) const;
    // Unless the set holds it already or the property belongs to no node.
    void AddProperty(const Property* property);
    // No duplicate test.
    void AddPropertyIds(const std::string& nodeGuid, const std::string& groupName, const std::string& propertyName)
    {
        m_properties.push_back({nodeGuid, groupName, propertyName});
    }
    // Removes the first entry of the property.
    void RemoveProperty(const Property* property);
    bool ContainsProperty(const Property* property) const;
    bool ContainsPropertyIds(const std::string& nodeGuid, const std::string& groupName,
                             const std::string& propertyName) const;

    // The name and the entries; no layer.
    SelectionSet* Clone() const;
    // Writes the <SelectionSet> element.
    bool Save(SaveContext* context) const;

    // A property's owning node GUID, parent group name and name; false for a
    // property outside any group, manager or node.
    static bool GetPropertyIds(const Property* property, SelectedProperty& ids);

    std::vector<std::string> m_nodes;
    std::vector<SelectedProperty> m_properties;

private:
    std::string m_name;
    int32_t m_flag = 1;
    Layer* m_layer = nullptr; // not owned
};

} // namespace Tessarine::FXBase
