#pragma once
// A preset: a named set of stored property values of a layer's nodes.

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Layer;
class SaveContext;
class SelectionSet;

class SelectionSetProperties {
public:
    struct Entry {
        std::string m_nodeGuid;
        std::string m_groupName;
        std::string m_propertyName;
        std::string m_value; // property text
    };

    SelectionSetProperties() = default;
    virtual ~SelectionSetProperties() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Adds nothing when the last entry names the same node, group and property.
    void AddEntry(const std::string& nodeGuid, const std::string& groupName,
                  const std::string& propertyName, const std::string& value);

    // Takes the values of the set's selected properties found in the layer
    // (top-level groups only); the entries before are dropped.
    void Capture(const SelectionSet* set, Layer* layer);
    // Sets each entry's property of the layer, when there, to its value.
    void Apply(Layer* layer) const;
    // The name and the entries (through AddEntry).
    SelectionSetProperties* Clone() const;
    // Writes the <SelectionSetProperties> element.
    bool Save(SaveContext* context) const;

    std::vector<Entry> m_entries;

private:
    std::string m_name;
};

} // namespace Tessarine::FXBase
