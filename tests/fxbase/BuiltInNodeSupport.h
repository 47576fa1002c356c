#pragma once
// Helpers for the tests of the built-in node types: a holder for a node's
// creation reference, setting a property the way an editor does (the value
// as text, then the node's property-changed handling), reading values back
// and giving a node a time bar.

#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BuiltInTest {

using namespace Tessarine::FXBase;

// Holds the creation reference of a node.
template <class T> class Held {
public:
    Held() : m_node(new T()) {}
    ~Held() { m_node->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_node; }
    T& operator*() const { return *m_node; }
    T* get() const { return m_node; }

private:
    T* m_node;
};

inline Property* Find(Node& node, const std::string& name, const std::string& group = "Attributes")
{
    Property* property = node.FindProperty(group, name);
    EXPECT_NE(property, nullptr) << group << "/" << name;
    return property;
}

// As the document reader sets a value: the text, the property evaluated at
// time 0 into its member, then the node's property-changed handling.
inline void Set(Node& node, const std::string& name, const std::string& text, const std::string& group = "Attributes")
{
    Property* property = Find(node, name, group);
    if (!property) return;
    property->FromText(text.c_str());
    property->Evaluate(0.0f, true);
    node.OnPropertyChanged(property);
}

inline std::string Text(const Node& node, const std::string& name, const std::string& group = "Attributes")
{
    std::string text;
    if (Property* property = const_cast<Node&>(node).FindProperty(group, name)) property->ToString(text);
    return text;
}

// The node's time bar: one segment from start to end (hundredths).
inline void SetTimeBar(Node& node, int32_t start, int32_t end)
{
    auto* segment = new TimeSegment();
    segment->SetRange(start, end);
    node.GetTime().AddSegment(segment);
}

// Asks the node a describe question about one of its properties.
inline PropertyRequest Ask(Node& node, int32_t code, const std::string& name,
                           const std::string& group = "Attributes", bool* answered = nullptr)
{
    PropertyRequest request(code, node.FindProperty(group, name));
    const bool result = node.DescribeProperty(request);
    if (answered) *answered = result;
    return request;
}

inline std::vector<std::string> ListTexts(const PropertyRequest& request)
{
    std::vector<std::string> texts;
    for (const PropertyListEntry& entry : request.m_listEntries) texts.push_back(entry.m_displayText);
    return texts;
}

inline std::vector<int32_t> ListValues(const PropertyRequest& request)
{
    std::vector<int32_t> values;
    for (const PropertyListEntry& entry : request.m_listEntries) values.push_back(entry.m_value);
    return values;
}

// The names of the node's properties in registration order, "Group/Name".
inline std::vector<std::string> PropertyNames(const Node& node)
{
    std::vector<std::string> names;
    for (int32_t g = 0; g < node.GetNumGroups(); ++g) {
        PropertyGroup* group = node.GetGroup(g);
        for (int32_t p = 0; p < group->GetNumProperties(); ++p)
            names.push_back(group->GetName() + "/" + group->GetProperty(p)->GetName());
    }
    return names;
}

} // namespace BuiltInTest
