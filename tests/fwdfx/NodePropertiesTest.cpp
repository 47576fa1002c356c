// The properties every catalogue node type registers, as a new node of the
// type stores and describes them: names, groups, order, kinds, channel
// counts, default values, flags and drop-down texts. The listing is kept in
// tests/data/node-properties.txt and compared byte for byte, so a change in
// how a node type declares its properties cannot change its documents
// unnoticed. A second listing, tests/data/node-answers.txt, holds what
// nothing stores but the node types answer and do with their properties:
// every answer to a describe request that is not an unanswered request's,
// the value ranges, and the run-time envelopes the apply step fills when
// every float property holds a value of its own, so a property that loses
// its binding shows. TESS_UPDATE_NODE_PROPERTIES=1 writes both listings
// anew. The same walk checks the property rows each node declared.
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
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Both names begin with a slash because ExpectListingKept appends them directly to the test data
// folder.
const char* kListing = "/node-properties.txt";
const char* kAnswers = "/node-answers.txt";

// Writes one line per property, its fields split by '|': name, kind (with an "i" for integers),
// channel count, value text, widget kind, then the optional flags, range and choices. The two
// leading spaces matter, since an unindented line is taken for a node type's name when a
// difference is reported.
void ListProperty(FXBase::Node& node, FXBase::Property* property, std::ostream& out)
{
    const int kind = property->GetPropertyType();
    // The kind is tested first because the cast to PropertyNumber holds only for number
    // properties; && keeps IsInt from being called on a text or resource property.
    const bool integer = kind == FXBase::Property::KIND_NUMBER && static_cast<FXBase::PropertyNumber*>(property)->IsInt();
    FXBase::PropertyRequest widget(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, property);
    // The result is ignored here and for the read-only request: if the node doesn't answer, the
    // listing shows what the request held when it was built.
    node.DescribeProperty(widget);
    FXBase::PropertyRequest readOnly(FXBase::PropertyRequest::REQUEST_READ_ONLY, property);
    node.DescribeProperty(readOnly);
    out << "  " << property->GetName() << '|' << kind << (integer ? "i" : "") << '|' << property->GetNumChannels()
        << '|' << property->GetValueText() << '|' << widget.m_widgetKind << (readOnly.m_readOnly ? "|ro" : "")
        << (property->GetLocked() ? "|locked" : "") << (property->GetGroupVisible() ? "|shown" : "");
    if (property->GetUseUserMinMax()) out << "|range " << property->GetUserMin() << ' ' << property->GetUserMax();
    FXBase::PropertyRequest choices(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, property);
    // The shown text follows a slash only where it differs from the stored one: value 1 with text
    // "On" shown as "Enabled" gives "|1=On/Enabled", and with equal texts just "|1=On".
    if (node.DescribeProperty(choices))
        for (const FXBase::PropertyListEntry& e : choices.m_listEntries)
            out << '|' << e.m_value << '=' << e.m_text << (e.m_displayText != e.m_text ? "/" + e.m_displayText : "");
    out << '\n';
}

void ListGroup(FXBase::Node& node, FXBase::PropertyGroup* group, const std::string& path, std::ostream& out)
{
    // Nested groups are written by their full path, so group "B" inside "A" is headed "[A/B]". The
    // group's own properties come before its subgroups, and that order is part of the compared
    // text.
    const std::string name = path.empty() ? group->GetName() : path + "/" + group->GetName();
    out << " [" << name << "]\n";
    for (int32_t p = 0; p < group->GetNumProperties(); ++p) ListProperty(node, group->GetProperty(p), out);
    for (int32_t g = 0; g < group->GetNumGroups(); ++g) ListGroup(node, group->GetGroup(g), name, out);
}

// The node's properties, and the faults of the rows it declared them by.
void ListNode(FXBase::Node* created, const std::string& name, std::ostream& out)
{
    // Callers pass a newly created node and keep no pointer to it, so from here the Ref is what
    // holds it until the listing is done.
    Core::Ref<FXBase::Node> node(created);
    // The caller has already written the type's name, so a type that yields no node still appears
    // in the listing, with nothing beneath it.
    if (!node) return;
    for (int32_t g = 0; g < node->GetNumGroups(); ++g) ListGroup(*node, node->GetGroup(g), "", out);
    // Only an Effect has its rows checked; a node of another kind is listed without that step.
    if (auto* type = dynamic_cast<FXBase::Effect*>(node.Get())) {
        std::vector<std::string> faults;
        FXBase::CheckPropertyRows(*type, faults);
        // ADD_FAILURE marks the test as failed but lets it go on, so one run reports the row
        // faults of every type listed before the text itself is compared.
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
        // A base type without a create function contributes its name line alone.
        if (type->m_create) ListNode(type->m_create(), type->m_name, out);
    }
    std::set<std::string> listed;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        // Several catalogue rows may name the same class. Insert reports false in its second
        // member for a name already in the set, so a class is listed once, at the place of its
        // first row.
        if (!listed.insert(row.m_className).second) continue;
        out << row.m_className << '\n';
        ListNode(CreateBuiltNode(row.m_className), row.m_className, out);
    }
    return out.str();
}

// One answer as text; empty when it says what an unanswered request holds
// (the base's grey colours and the property's own name as its channel name
// count as unanswered).
std::string AnswerText(const FXBase::PropertyRequest& r, const FXBase::Property& p)
{
    using R = FXBase::PropertyRequest;
    // A request of the same code that no node has been asked about. Its fields are the starting
    // values that the cases below compare with, so an answer equal to the starting value yields
    // empty text and stays out of the listing.
    const R none(r.m_code, nullptr);
    std::ostringstream t;
    switch (r.m_code) {
    case R::REQUEST_CHANNEL_NAMES:
        // A property "Scale" whose only channel name is "Scale" says nothing new; two or more
        // names, or a different one, are written with a comma after each.
        if (r.m_channelNames.size() == 1 && r.m_channelNames[0] == p.GetName()) break;
        for (const std::string& s : r.m_channelNames) t << s << ',';
        break;
    // The value is written only when it differs from the blank request's. An answer of 0 still
    // makes the text "0", which isn't empty and so gets listed.
    case R::REQUEST_ANIMATABLE: if (r.m_animatable != none.m_animatable) t << r.m_animatable; break;
    case R::REQUEST_RANGE:
        if (r.m_rangeMin != none.m_rangeMin || r.m_rangeMax != none.m_rangeMax) t << r.m_rangeMin << ' ' << r.m_rangeMax;
        break;
    case R::REQUEST_RESOURCE_TYPES: for (const std::string& s : r.m_allowedResourceTypes) t << s << ','; break;
    case R::REQUEST_DEFAULT_COLOURS:
        // Colours are tested one by one: for a grey, a red and a grey, only the red is written.
        // The comparison is exact, so a grey even slightly off 0.6 is listed.
        for (const R::Colour& c : r.m_defaultColours)
            if (!(c == R::Colour{0.6f, 0.6f, 0.6f, 1.0f})) t << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a << ',';
        break;
    // Here the unanswered value is the literal 0.01, not the blank request's field, so the result
    // doesn't depend on what a new request holds.
    case R::REQUEST_DRAG_STEP: if (r.m_dragStep != 0.01f) t << r.m_dragStep; break;
    case R::REQUEST_FLAG11: if (r.m_flag11 != none.m_flag11) t << r.m_flag11; break;
    case R::REQUEST_ENABLED: if (r.m_enabled != none.m_enabled) t << r.m_enabled; break;
    case R::REQUEST_VISIBLE: if (r.m_visible != none.m_visible) t << r.m_visible; break;
    case R::REQUEST_FLAG15: if (r.m_flag15 != none.m_flag15) t << r.m_flag15; break;
    case R::REQUEST_ANGLE: if (r.m_angle != none.m_angle) t << r.m_angle; break;
    }
    return t.str();
}

void ListAnswers(FXBase::Node& node, FXBase::Property* p, std::ostream& out)
{
    using R = FXBase::PropertyRequest;
    std::ostringstream line;
    // The order of the codes fixes the order of the answers on the line. Widget kind, read-only
    // and drop-down entries are absent because ListProperty writes them to the other listing.
    for (int code : {R::REQUEST_CHANNEL_NAMES, R::REQUEST_ANIMATABLE, R::REQUEST_RANGE, R::REQUEST_RESOURCE_TYPES,
                     R::REQUEST_DEFAULT_COLOURS, R::REQUEST_DRAG_STEP, R::REQUEST_FLAG11, R::REQUEST_ENABLED,
                     R::REQUEST_VISIBLE, R::REQUEST_FLAG15, R::REQUEST_ANGLE}) {
        // Each code gets a new request, so nothing one answer filled in can show up in the next.
        R r(code, p);
        if (!node.DescribeProperty(r)) continue;
        const std::string text = AnswerText(r, *p);
        // The number of the code stands before its answer, so renumbering the request codes
        // changes the kept listing even if the answers stay the same.
        if (!text.empty()) line << " |" << code << ' ' << text;
    }
    // The property's own limits are written for every number property, whether or not the node
    // answered the range request.
    if (p->GetPropertyType() == FXBase::Property::KIND_NUMBER) {
        auto* n = static_cast<FXBase::PropertyNumber*>(p);
        line << " |" << n->GetMinValue() << ' ' << n->GetMaxValue();
    }
    out << "  " << p->GetName() << line.str() << '\n';
}

// The group's answers, then each float channel set to a value of its own.
void ListGroupAnswers(FXBase::Node& node, FXBase::PropertyGroup* group, const std::string& path, int& k,
                      std::ostream& out)
{
    const std::string name = path.empty() ? group->GetName() : path + "/" + group->GetName();
    out << " [" << name << "]\n";
    for (int32_t i = 0; i < group->GetNumProperties(); ++i) {
        FXBase::Property* property = group->GetProperty(i);
        // The answers are taken before this property's channels are overwritten below. Properties
        // earlier in the walk already hold their test values by then, so an answer that depends on
        // another property can change with the order of declaration.
        ListAnswers(node, property, out);
        if (property->GetPropertyType() != FXBase::Property::KIND_NUMBER) continue;
        auto* number = static_cast<FXBase::PropertyNumber*>(property);
        // Integer properties keep their defaults, so the envelopes are filled with the node's
        // modes and switches as a new node has them.
        if (number->IsInt()) continue;
        // The counter is raised before use: the first channel gets 0.31, the second 0.32, the 96th
        // 1.26, the 97th 0.30, and the 98th 0.31 again. Values are therefore distinct within any
        // run of 97 channels. The counter is passed by reference so that it carries on through
        // subgroups instead of restarting in each.
        for (int32_t c = 0; c < number->GetNumChannels(); ++c)
            number->SetChannelValue(0.3f + 0.01f * float(++k % 97), c);
    }
    for (int32_t g = 0; g < group->GetNumGroups(); ++g) ListGroupAnswers(node, group->GetGroup(g), name, k, out);
}

// The answers of a new node of every engine type, and the values of its
// run-time node's envelopes once its properties are applied.
std::string ListAnswersAndEnvelopes()
{
    std::ostringstream out;
    std::set<std::string> listed;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        if (!listed.insert(row.m_className).second) continue;
        Core::Ref<FXBase::Node> node(CreateBuiltNode(row.m_className));
        // Unlike in ListCatalogue, the name is written after this test, so a class that yields no
        // node leaves no line here.
        if (!node) continue;
        out << row.m_className << '\n';
        // The count starts anew for each type, so adding a float property to one type leaves the
        // values listed for the others unchanged.
        int k = 0;
        for (int32_t g = 0; g < node->GetNumGroups(); ++g) ListGroupAnswers(*node, node->GetGroup(g), "", k, out);
        auto* type = dynamic_cast<FXBase::Effect*>(node.Get());
        if (!type) continue;
        // The order matters: the channel values set above are evaluated at time 0, then applied to
        // the scene node, and only then are the run-time envelopes read.
        node->EvaluateProperties(0.0f, 0.0f);
        node->ApplyProperties(node->GetSceneNode());
        Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
        if (!runtime) continue;
        Scenegraph::EnvelopeList envelopes;
        // The envelopes come from the run-time node, not from the properties, which makes this a
        // check of the binding: a channel set to 0.31 should turn up as 0.31 under its envelope's
        // name.
        runtime->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
            Scenegraph::Envelope* envelope = envelopes[i];
            if (!envelope) continue;
            // GetValue returns the result of the last evaluation, so the envelope is evaluated
            // first, at the same time 0 as the properties.
            envelope->Evaluate(0.0f);
            out << "  = " << (envelope->GetName() ? envelope->GetName() : "") << ' ' << envelope->GetValue() << '\n';
        }
    }
    return out.str();
}

// Fails at the first line where the text and the kept file differ, naming
// the node type it belongs to (the last line before it that TypeOf names);
// TESS_UPDATE_NODE_PROPERTIES writes the file first.
void ExpectTextKept(const std::string& path, const std::string& text,
                    const std::function<std::string(const std::string&)>& typeOf)
{
    // Any value of the variable turns writing on, even "0", since only its presence is tested. The
    // temporary stream is closed at the end of this statement, so the file is complete before it
    // is opened for reading below.
    if (std::getenv("TESS_UPDATE_NODE_PROPERTIES")) std::ofstream(path, std::ios::binary) << text;
    // Binary mode keeps line ends as they are stored, which a byte for byte comparison needs on
    // platforms that translate them.
    std::ifstream in(path, std::ios::binary);
    // A missing file stops here with its path. ASSERT_TRUE returns from the enclosing function,
    // which is why this one has to return void.
    ASSERT_TRUE(in) << path;
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text == kept) return;
    std::istringstream a(text), b(kept);
    std::string now, was, type;
    int line = 1;
    // The walk stops at the first unequal line or when either text runs out. The line number grows
    // only past equal lines, so starting from 1 it ends on the line that differs.
    while (std::getline(a, now) && std::getline(b, was) && now == was) {
        // An empty string from typeOf means that the line names no type, and the name found before
        // it stays in force.
        if (const std::string named = typeOf(now); !named.empty()) type = named;
        ++line;
    }
    FAIL() << path << " line " << line << " of " << type << ": now \"" << now << "\", kept \"" << was
           << "\" (TESS_UPDATE_NODE_PROPERTIES=1 writes it anew)";
}

// A listing names its node type on a line of its own, unindented.
void ExpectListingKept(const char* file, const std::string& listing)
{
    // Group lines start with one space, property and envelope lines with two, so a line that is
    // neither empty nor indented is a type's name. A new kind of line in a listing must be
    // indented as well.
    ExpectTextKept(TessTest::TestDataDir() + file, listing,
                   [](const std::string& line) { return !line.empty() && line[0] != ' ' ? line : std::string(); });
}

TEST(NodeProperties, EveryNodeTypeStoresTheListedPropertiesFromWellFormedRows)
{
    // This can fail in two ways: by row faults found while the listing is built, and by a
    // difference from the kept file.
    ExpectListingKept(kListing, ListCatalogue());
}

TEST(NodeProperties, EveryNodeTypeAnswersAndFillsItsRunTimeEnvelopesAsListed)
{
    ExpectListingKept(kAnswers, ListAnswersAndEnvelopes());
}

// The node-type reference a user reads (docs/node-types.md): every type of
// the catalogue by family, with its class GUID and each property's group,
// kind, default, range and choices, as a new node of the type has them.
// Kept byte for byte like the listings above (TESS_UPDATE_NODE_PROPERTIES=1
// writes it anew), so the page cannot drift from the catalogue.
std::string TableCell(std::string text)
{
    // In a Markdown table a bare '|' would end the cell and a line break would end the row. "a|b"
    // becomes "a\|b", and each line break becomes a space.
    std::string out;
    for (const char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

// Text and resource properties are named outright; every other kind is treated as a number and
// cast. A float property of four channels gives "number x 4", an integer of one channel just
// "integer".
std::string KindText(FXBase::Property& property)
{
    const int32_t channels = property.GetNumChannels();
    switch (property.GetPropertyType()) {
    case FXBase::Property::KIND_STRING: return "text";
    case FXBase::Property::KIND_RESOURCE: return "resource";
    default: break;
    }
    const bool integer = static_cast<FXBase::PropertyNumber&>(property).IsInt();
    const std::string kind = integer ? "integer" : "number";
    return channels > 1 ? kind + " x " + std::to_string(channels) : kind;
}

// The range comes from the first source that has one: the node's answer, then the property's user
// range, then the limits of the number itself. With an answer of 0 to 10 and limits of -1000 to
// 1000 the cell reads "0 .. 10". Properties that aren't numbers get an empty cell.
std::string RangeText(FXBase::Node& node, FXBase::Property& property)
{
    if (property.GetPropertyType() != FXBase::Property::KIND_NUMBER) return std::string();
    std::ostringstream out;
    FXBase::PropertyRequest range(FXBase::PropertyRequest::REQUEST_RANGE, &property);
    const FXBase::PropertyRequest none(FXBase::PropertyRequest::REQUEST_RANGE, nullptr);
    // An answer that leaves both bounds as a blank request has them counts as no answer and falls
    // through to the next source.
    if (node.DescribeProperty(range) && (range.m_rangeMin != none.m_rangeMin || range.m_rangeMax != none.m_rangeMax))
        out << range.m_rangeMin << " .. " << range.m_rangeMax;
    else if (property.GetUseUserMinMax())
        out << property.GetUserMin() << " .. " << property.GetUserMax();
    else {
        auto& number = static_cast<FXBase::PropertyNumber&>(property);
        out << number.GetMinValue() << " .. " << number.GetMaxValue();
    }
    return out.str();
}

// Writes one table row per property, with the full group path in the first cell, so nested groups
// share the table of their type. The number of cells must match the heading that ReferenceType
// writes.
void ReferenceGroup(FXBase::Node& node, FXBase::PropertyGroup* group, const std::string& path, std::ostream& out)
{
    const std::string name = path.empty() ? group->GetName() : path + "/" + group->GetName();
    for (int32_t i = 0; i < group->GetNumProperties(); ++i) {
        FXBase::Property* property = group->GetProperty(i);
        FXBase::PropertyRequest choices(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, property);
        std::string listed;
        // Choices are joined as "0 Off, 1 On". The shown text is preferred, and the stored text
        // stands in when the shown one is empty.
        if (node.DescribeProperty(choices))
            for (const FXBase::PropertyListEntry& e : choices.m_listEntries)
                listed += (listed.empty() ? "" : ", ") + std::to_string(e.m_value) + " " +
                          (e.m_displayText.empty() ? e.m_text : e.m_displayText);
        out << "| " << TableCell(name) << " | " << TableCell(property->GetName()) << " | " << KindText(*property)
            << " | " << TableCell(property->GetValueText()) << " | " << RangeText(node, *property) << " | "
            << TableCell(listed) << " |\n";
    }
    for (int32_t g = 0; g < group->GetNumGroups(); ++g) ReferenceGroup(node, group->GetGroup(g), name, out);
}

void ReferenceType(const char* classId, const char* name, const char* description, FXBase::Node* created,
                   std::ostream& out)
{
    Core::Ref<FXBase::Node> node(created);
    // The comparison test finds the type's name by the "### " that starts this line, so the two
    // have to change together.
    out << "### " << name << "\n\n`" << classId << "`";
    // The description is left out when it is null, empty or merely the name again.
    if (description && *description && std::string(description) != name) out << ": " << description;
    out << "\n\n";
    // A type that yields no node and one whose node has no groups read the same on the page;
    // neither gets a table heading.
    if (!node || node->GetNumGroups() == 0) {
        out << "No properties.\n\n";
        return;
    }
    out << "| group | property | kind | default | slider range | choices |\n|---|---|---|---|---|---|\n";
    for (int32_t g = 0; g < node->GetNumGroups(); ++g) ReferenceGroup(*node, node->GetGroup(g), "", out);
    out << '\n';
}

std::string NodeTypeReference()
{
    // Group and name are copied as strings so that the sort can compare them by content. The node
    // is made through a function, so it is created only when its section is written.
    struct Entry {
        std::string group, name;
        const char* classId;
        const char* description;
        std::function<FXBase::Node*()> create;
    };
    std::vector<Entry> entries;
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        entries.push_back({type->m_group, type->m_name, type->m_classId, type->m_description,
                           [type] { return type->m_create ? type->m_create() : nullptr; }});
    }
    // Rows sharing a class are all kept here, unlike in the listings, since each has its own class
    // GUID and name on the page. Capturing the row by reference holds after the loop because it
    // refers to an element of kNodeTypeRows, not to a copy local to the loop.
    for (const NodeTypeRow& row : kNodeTypeRows)
        entries.push_back({row.m_group, row.m_name, row.m_classId, row.m_description,
                           [&row] { return CreateBuiltNode(row.m_className); }});
    // Types with the same group and name keep the order in which they were added, base types
    // first. That makes the page repeatable, which a byte for byte comparison depends on.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.group != b.group ? a.group < b.group : a.name < b.name;
    });
    std::ostringstream out;
    // This introduction is part of the compared text, so editing a word of it means writing the
    // page anew.
    out << "# Node types\n\n"
           "Every node type a document may name, by its family (the catalogue's group), with the class GUID an\n"
           "`<Effect classId=\"...\">` element gives and the properties a new node of the type holds: the group\n"
           "(`<GRP name=\"...\">`) and name (`<PRP name=\"...\">`) they are stored under, their kind, default value\n"
           "(as `value=\"...\"` writes it), the range its slider offers (a stored value outside it is kept as it is),\n"
           "and for a drop-down its choices (the value stored, then the text shown). `docs/document-format.md`\n"
           "explains the elements. This page is generated\n"
           "from the catalogue by `tests/fwdfx/NodePropertiesTest.cpp` (`TESS_UPDATE_NODE_PROPERTIES=1`), which\n"
           "also checks that it matches.\n";
    std::string group;
    for (const Entry& e : entries) {
        // The entries are sorted by group, so the types of one named family stand together and
        // share a single heading.
        if (e.group != group) {
            group = e.group;
            out << "\n## " << (group.empty() ? "Other" : group) << "\n\n";
        }
        ReferenceType(e.classId, e.name.c_str(), e.description, e.create(), out);
    }
    return out.str();
}

TEST(NodeProperties, TheNodeTypeReferenceMatchesTheCatalogue)
{
    // Only a line starting with "### " names a type: "### Twirl" gives "Twirl", while a family
    // heading with two signs doesn't match.
    ExpectTextKept(TessTest::SourceDir() + "/docs/node-types.md", NodeTypeReference(), [](const std::string& line) {
        return line.rfind("### ", 0) == 0 ? line.substr(4) : std::string();
    });
}

// Row faults a table can have, each found by the check.
TEST(NodeProperties, RowChecksFindEachFault)
{
    using Twirl = Fwd::TwirlImageWarpNode;
    static const FXBase::PropertyChoice kNamed[] = {{0, "Off"}, {1, "On"}};
    // Entry 1 has a value but an empty text; entries are counted from 0 in the fault message.
    static const FXBase::PropertyChoice kUnnamed[] = {{0, "Off"}, {1, ""}};
    using Row = FXBase::PropertyRow<Twirl>;
    // Drives channels 0 and 2 and leaves channel 1 without a target. It fits the default "1,1,1,1"
    // but not "1,1", whose last channel is 1.
    static const FXBase::PropertyChannels<Twirl> kThree{{&Twirl::m_radialScale, nullptr, &Twirl::m_angleOffset}};
    // A null pointer ends a list of resource types, so the list below, which holds nothing else,
    // is empty.
    static const char* const kTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
    static const char* const kNoTypes[] = {nullptr};
    // A null fault marks rows that must pass; otherwise the text is the one fault the rows must
    // give.
    struct Case {
        const char* fault;
        std::vector<FXBase::PropertyRow<Twirl>> rows;
    };
    // The first case holds valid rows close to the faulty ones after it: the same property name in
    // another group, a drop-down with its texts, a row with a kind but no target, and one with a
    // target but no kind. It guards against a check that reports too much.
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
        // The whole list is compared, so a second, unexpected fault fails the case too. The
        // message reads the first fault only when the expectation fails, and then the list isn't
        // empty.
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
    // The channel count comes from the default's text: "1,1,1,1" has four values, while the field
    // is a single float.
    EXPECT_EQ(faults, std::vector<std::string>{"Attributes/Tint: one float kept for a default of 4 channels"});
}

// A type whose rows drive envelopes of a node it does not draw with: the
// keyframes would move nothing on screen.
TEST(NodeProperties, RowsDrivingANodeTheTypeDoesNotEmbedAreAFault)
{
    using Twirl = Fwd::TwirlImageWarpNode;
    // The table is static because a local struct's member functions can't use the automatic
    // variables of the function around it.
    static const FXBase::PropertyRow<Twirl> kRows[] = {{"Attributes", "Radial Scale", "1", &Twirl::m_radialScale}};
    struct Stray : FXBase::Effect {
        Stray(bool embedded)
        {
            // Both nodes are members in either case and the rows drive m_twirl each time; only the
            // bound node changes. The cast gives the two arms of the choice a common pointer type.
            BindSceneNode(embedded ? static_cast<Scenegraph::BaseNode*>(&m_twirl) : &m_other);
            FXBase::AddPropertyRows(*this, kRows, m_twirl);
        }
        // The destructor's body runs before the members are destroyed and before the base's
        // destructor, so the base is no longer bound to a member that is gone.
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
            // Each table is valid by itself, so the repeated property shows only when all tables
            // added to the type are compared with one another.
            FXBase::AddPropertyRows(*this, twice ? kScale : kOffset, m_twirl);
        }
        ~Split() override { BindSceneNode(nullptr); }
        Twirl m_twirl;
    };
    // The first pass adds two different tables and must give no fault, which shows that having two
    // tables isn't itself reported.
    for (bool twice : {false, true}) {
        Core::Ref<Split> type(new Split(twice));
        std::vector<std::string> faults;
        FXBase::CheckPropertyRows(*type, faults);
        if (!twice) EXPECT_TRUE(faults.empty()) << faults.front();
        else EXPECT_EQ(faults, std::vector<std::string>{"Attributes/Radial Scale: declared by two tables"});
    }
}

} // namespace
