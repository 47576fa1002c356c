// The properties every catalogue node type registers, as a new node of the
// type stores and describes them: names, groups, order, kinds, channel
// counts, default values, flags and drop-down texts. The listing is kept in
// tests/data/node-properties.txt and compared byte for byte, so a change in
// how a node type declares its properties cannot change its documents
// unnoticed. TESS_UPDATE_NODE_PROPERTIES=1 writes the listing anew. The
// same walk checks the property rows each node declared.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/cameras/CameraNode.h"
#include "fwd/postfx/TwirlImageWarpNode.h"
#include "scenegraph/Node.h"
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

// The node's properties, and the faults of the rows it declared them by.
void ListNode(FXBase::Node* created, const std::string& name, std::ostream& out)
{
    Core::Ref<FXBase::Node> node(created);
    if (!node) return;
    for (int32_t g = 0; g < node->GetNumGroups(); ++g) ListGroup(*node, node->GetGroup(g), "", out);
    if (auto* type = dynamic_cast<FXBase::Effect*>(node.Get())) {
        std::vector<std::string> faults;
        FXBase::CheckPropertyRows(*type, faults);
        for (const std::string& fault : faults) ADD_FAILURE() << name << ": " << fault;
    }
}

// The base plug-in's node types, then the engine's by class. Every row
// table a node declares is checked on the way.
std::string ListCatalogue()
{
    std::ostringstream out;
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        out << type->m_name << '\n';
        if (type->m_create) ListNode(type->m_create(), type->m_name, out);
    }
    std::set<std::string> listed;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        if (!listed.insert(row.m_className).second) continue;
        out << row.m_className << '\n';
        ListNode(CreateBuiltNode(row.m_className), row.m_className, out);
    }
    return out.str();
}

TEST(NodeProperties, EveryNodeTypeStoresTheListedPropertiesFromWellFormedRows)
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


// Row faults a table can have, each found by the check.
TEST(NodeProperties, RowChecksFindEachFault)
{
    using Twirl = Fwd::TwirlImageWarpNode;
    static const FXBase::PropertyChoice kNamed[] = {{0, "Off"}, {1, "On"}};
    static const FXBase::PropertyChoice kUnnamed[] = {{0, "Off"}, {1, ""}};
    using Row = FXBase::PropertyRow<Twirl>;
    static const FXBase::PropertyChannels<Twirl> kThree{{&Twirl::m_radialScale, nullptr, &Twirl::m_angleOffset}};
    static const char* const kTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
    static const char* const kNoTypes[] = {nullptr};
    struct Case {
        const char* fault;
        std::vector<FXBase::PropertyRow<Twirl>> rows;
    };
    const Case cases[] = {
            {nullptr,
             {{"Attributes", "Radial Scale", "1", &Twirl::m_radialScale},
              {"Attributes", "Mode", "0", nullptr, nullptr, kNamed, 2, FXBase::kRowInt},
              {"Other", "Radial Scale", "1", nullptr, nullptr, nullptr, 0, FXBase::kRowFloat},
              Row{"Attributes", "Tint", "1,1,1,1"}.Drives(kThree).Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
              Row{"Attributes", "On", "0"}.Kind(FXBase::kRowInt).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
              Row{"Attributes", "Image", "0"}.Kind(FXBase::kRowResource).Accepts(kTypes)}},
            {"Attributes/Radial Scale: declared twice",
             {{"Attributes", "Radial Scale", "1", &Twirl::m_radialScale},
              {"Attributes", "Radial Scale", "0", &Twirl::m_angleOffset}}},
            {"Attributes/Mode: a drop-down without its texts",
             {{"Attributes", "Mode", "0", nullptr, nullptr, nullptr, 2, FXBase::kRowInt}}},
            {"Attributes/Mode: drop-down entry 1 has no text",
             {{"Attributes", "Mode", "0", nullptr, nullptr, kUnnamed, 2, FXBase::kRowInt}}},
            {"Attributes/Name: a text row with a target",
             {{"Attributes", "Name", "", &Twirl::m_radialScale, nullptr, nullptr, 0, FXBase::kRowText}}},
            {"Attributes/Loose: no kind and no target", {{"Attributes", "Loose", "0"}}},
            {"Attributes/Tint: drives channel 2 of a default of 2", {Row{"Attributes", "Tint", "1,1"}.Drives(kThree)}},
            {"Attributes/Tint: a colour widget on a row of fewer than three channels",
             {Row{"Attributes", "Tint", "1"}
                      .Drives(&Twirl::m_radialScale)
                      .Widget(FXBase::PropertyRequest::WIDGET_COLOUR)}},
            {"Attributes/On: a check box on a row that holds no integer",
             {Row{"Attributes", "On", "0"}
                      .Drives(&Twirl::m_radialScale)
                      .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX)}},
            {"Attributes/Image: accepted resource types on a row that holds no resource",
             {Row{"Attributes", "Image", "0"}.Kind(FXBase::kRowInt).Accepts(kTypes)}},
            {"Attributes/Image: an empty list of accepted resource types",
             {Row{"Attributes", "Image", "0"}.Kind(FXBase::kRowResource).Accepts(kNoTypes)}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults;
        FXBase::CheckRows(c.rows.data(), c.rows.size(), faults);
        if (!c.fault) EXPECT_TRUE(faults.empty()) << faults.front();
        else EXPECT_EQ(faults, std::vector<std::string>{c.fault});
    }
    // A plain float field cannot take a colour: the property would write
    // past it.
    using Camera = Scenegraph::CameraNode;
    const FXBase::PropertyRow<Camera> kColour[] = {
            FXBase::PropertyRow<Camera>{"Attributes", "Tint", "1,1,1,1"}.Copies(&Camera::m_nearPlane)};
    std::vector<std::string> faults;
    FXBase::CheckRows(kColour, 1, faults);
    EXPECT_EQ(faults, std::vector<std::string>{"Attributes/Tint: one float kept for a default of 4 channels"});
}

// A type whose rows drive envelopes of a node it does not draw with: the
// keyframes would move nothing on screen.
TEST(NodeProperties, RowsDrivingANodeTheTypeDoesNotEmbedAreAFault)
{
    using Twirl = Fwd::TwirlImageWarpNode;
    static const FXBase::PropertyRow<Twirl> kRows[] = {{"Attributes", "Radial Scale", "1", &Twirl::m_radialScale}};
    struct Stray : FXBase::Effect {
        Stray(bool embedded)
        {
            BindSceneNode(embedded ? static_cast<Scenegraph::BaseNode*>(&m_twirl) : &m_other);
            FXBase::AddPropertyRows(*this, kRows, m_twirl);
        }
        ~Stray() override { BindSceneNode(nullptr); }
        Twirl m_twirl;
        Scenegraph::Node m_other;
    };
    for (bool embedded : {true, false}) {
        Core::Ref<Stray> type(new Stray(embedded));
        std::vector<std::string> faults;
        FXBase::CheckPropertyRows(*type, faults);
        EXPECT_EQ(faults.size(), embedded ? 0u : 1u);
    }
}

// A type may declare its properties by several tables, but no property by
// two of them.
TEST(NodeProperties, APropertyDeclaredByTwoTablesOfATypeIsAFault)
{
    using Twirl = Fwd::TwirlImageWarpNode;
    static const FXBase::PropertyRow<Twirl> kScale[] = {{"Attributes", "Radial Scale", "1", &Twirl::m_radialScale}};
    static const FXBase::PropertyRow<Twirl> kOffset[] = {{"Attributes", "Angle Offset", "0", &Twirl::m_angleOffset}};
    struct Split : FXBase::Effect {
        Split(bool twice)
        {
            BindSceneNode(&m_twirl);
            FXBase::AddPropertyRows(*this, kScale, m_twirl);
            FXBase::AddPropertyRows(*this, twice ? kScale : kOffset, m_twirl);
        }
        ~Split() override { BindSceneNode(nullptr); }
        Twirl m_twirl;
    };
    for (bool twice : {false, true}) {
        Core::Ref<Split> type(new Split(twice));
        std::vector<std::string> faults;
        FXBase::CheckPropertyRows(*type, faults);
        if (!twice) EXPECT_TRUE(faults.empty()) << faults.front();
        else EXPECT_EQ(faults, std::vector<std::string>{"Attributes/Radial Scale: declared by two tables"});
    }
}

} // namespace
