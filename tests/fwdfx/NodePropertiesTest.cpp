// The properties every catalogue node type registers, as a new node of the
// type stores and describes them: names, groups, order, kinds, channel
// counts, default values, flags and drop-down texts. The listing is kept in
// tests/data/node-properties.txt and compared byte for byte, so a change in
// how a node type declares its properties cannot change its documents
// unnoticed. TESS_UPDATE_NODE_PROPERTIES=1 writes the listing anew.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

const char* kListing = "/node-properties.txt";

void ListProperty(FXBase::Node& node, FXBase::Property* property, std::ostream& out)
{
    const int kind = property->GetPropertyType();
    const bool integer = kind == FXBase::Property::KIND_NUMBER && static_cast<FXBase::PropertyNumber*>(property)->IsInt();
    FXBase::PropertyRequest widget(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, property);
    node.DescribeProperty(widget);
    FXBase::PropertyRequest readOnly(FXBase::PropertyRequest::REQUEST_READ_ONLY, property);
    node.DescribeProperty(readOnly);
    out << "  " << property->GetName() << '|' << kind << (integer ? "i" : "") << '|' << property->GetNumChannels()
        << '|' << property->GetValueText() << '|' << widget.m_widgetKind << (readOnly.m_readOnly ? "|ro" : "")
        << (property->GetLocked() ? "|locked" : "") << (property->GetGroupVisible() ? "|shown" : "");
    if (property->GetUseUserMinMax()) out << "|range " << property->GetUserMin() << ' ' << property->GetUserMax();
    FXBase::PropertyRequest choices(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, property);
    if (node.DescribeProperty(choices))
        for (const FXBase::PropertyListEntry& e : choices.m_listEntries)
            out << '|' << e.m_value << '=' << e.m_text << (e.m_displayText != e.m_text ? "/" + e.m_displayText : "");
    out << '\n';
}

void ListGroup(FXBase::Node& node, FXBase::PropertyGroup* group, const std::string& path, std::ostream& out)
{
    const std::string name = path.empty() ? group->GetName() : path + "/" + group->GetName();
    out << " [" << name << "]\n";
    for (int32_t p = 0; p < group->GetNumProperties(); ++p) ListProperty(node, group->GetProperty(p), out);
    for (int32_t g = 0; g < group->GetNumGroups(); ++g) ListGroup(node, group->GetGroup(g), name, out);
}

void ListNode(FXBase::Node* created, std::ostream& out)
{
    Core::Ref<FXBase::Node> node(created);
    if (!node) return;
    for (int32_t g = 0; g < node->GetNumGroups(); ++g) ListGroup(*node, node->GetGroup(g), "", out);
}

// The base plug-in's node types, then the engine's by class.
std::string ListCatalogue()
{
    std::ostringstream out;
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        out << type->m_name << '\n';
        if (type->m_create) ListNode(type->m_create(), out);
    }
    std::set<std::string> listed;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        if (!listed.insert(row.m_className).second) continue;
        out << row.m_className << '\n';
        ListNode(CreateBuiltNode(row.m_className), out);
    }
    return out.str();
}

TEST(NodeProperties, EveryNodeTypeStoresTheListedProperties)
{
    const std::string path = TessTest::TestDataDir() + kListing;
    const std::string listing = ListCatalogue();
    if (std::getenv("TESS_UPDATE_NODE_PROPERTIES")) std::ofstream(path, std::ios::binary) << listing;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (listing == kept) return;
    // The first line that differs, with the node type it belongs to.
    std::istringstream a(listing), b(kept);
    std::string now, was, type;
    int line = 1;
    while (std::getline(a, now) && std::getline(b, was) && now == was) {
        if (!now.empty() && now[0] != ' ') type = now;
        ++line;
    }
    FAIL() << "line " << line << " of " << type << ": now \"" << now << "\", kept \"" << was << "\"";
}


} // namespace
