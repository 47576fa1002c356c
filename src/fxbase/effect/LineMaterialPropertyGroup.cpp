/*
 * Keeps the line settings in arrays indexed by one table, kRows, and moves them between a property
 * group and the run-time line material. AddProperties makes the group and binds its properties to
 * the arrays; UpdateEnvelopes evaluates the group, which fills the arrays, and then sets
 * envelopes, options, colour and mask from it. Without a group UpdateEnvelopes does nothing to the
 * material, so AddProperties comes first. Names tie the tables together, so a renamed row must be
 * renamed wherever its text appears.
 */
#include "fxbase/effect/LineMaterialPropertyGroup.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <cstring>
#include <iterator>

namespace Tessarine::FXBase {

namespace {

// One setting. m_integer decides both the property type and the array that holds the value:
// m_ints[row] or four floats from m_floats[row * 4].
struct Row {
    const char* m_name;
    bool m_integer;
    const char* m_default;
    const char* m_olderName;
};

// The position of a row is its storage index: "Colour" is row 2, so its channels are m_floats[8]
// to m_floats[11].
const Row kRows[] = {
    {"Lines Visible", false, "0", "Visible"},
    {"Lines Alpha", false, "1", "Alpha"},
    {"Colour", false, "1,1,1,1", nullptr},
    {"Use Vertex Colours", true, "0", nullptr},
    {"Blend Mode", true, "1", nullptr},
    {"Thick Lines", true, "0", nullptr},
    {"Hide Back Face Lines", true, "0", nullptr},
    {"Lock Width", true, "0", nullptr},
    {"Thick Line Width", false, "1", nullptr},
    {"Show Silhouette Lines", true, "1", nullptr},
    {"Show Normal Difference Lines", true, "0", nullptr},
    {"Show Unshared Lines", true, "1", nullptr},
    {"Show Other Lines", true, "1", nullptr},
    {"Unshared Lines Weight", false, "1", nullptr},
    {"Silhouette Lines Weight", false, "1", nullptr},
    {"Normal Difference Lines Weight", false, "1", nullptr},
    {"Other Lines Weight", false, "1", nullptr},
    {"Line Normal Difference Angle", false, "45", nullptr},
    {"Line Normal Fade Sharpness", false, "0.5", nullptr},
    {"Line Depth Bias", false, "0.01", nullptr},
    {"Line Silhouette Fade Sharpness", false, "0.5", nullptr},
};
constexpr size_t kNumRows = std::size(kRows);

// The float rows apart from "Colour", which UpdateEnvelopes sets channel by channel instead. Each
// text names both the property and the material's envelope.
const char* const kEnvelopes[] = {
    "Lines Visible", "Lines Alpha", "Thick Line Width", "Line Normal Difference Angle",
    "Line Normal Fade Sharpness", "Line Depth Bias", "Line Silhouette Fade Sharpness", "Unshared Lines Weight",
    "Silhouette Lines Weight", "Normal Difference Lines Weight", "Other Lines Weight",
};

const char* const kCheckBoxes[] = {"Thick Lines", "Use Vertex Colours", "Show Silhouette Lines",
                                   "Show Normal Difference Lines", "Show Unshared Lines", "Show Other Lines",
                                   "Hide Back Face Lines", "Lock Width"};

const PropertyChoice kBlendModes[] = {{0, "Solid"},    {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"},
                                      {4, "Multiply"}, {5, "Max"},    {6, "Min"},      {7, "Screen"}};
const PropertyChoice kLineModes[] = {
    {0, "Show All"}, {1, "Silhouette"}, {2, "Normal Difference"}, {3, "Silhouette and Normal Difference"}};

// Bits of the line-kind mask, by flag.
struct MaskBit {
    const char* m_name;
    int32_t m_bit;
};
// Each value is a separate bit, so adding them in UpdateEnvelopes is the same as combining them,
// as long as no name is listed twice.
const MaskBit kMaskBits[] = {{"Show Silhouette Lines", 1}, {"Show Normal Difference Lines", 2},
                             {"Show Unshared Lines", 4},   {"Show Other Lines", 8},
                             {"Hide Back Face Lines", 64}, {"Lock Width", 128}};

// Compares exact text, letter case included. An unknown name gives kNumRows, one past the last
// index, which callers must test for unless the name is known to be in the table.
size_t RowOf(const char* name)
{
    for (size_t i = 0; i < kNumRows; ++i)
        if (std::strcmp(kRows[i].m_name, name) == 0) return i;
    return kNumRows;
}

} // namespace

// Both arrays get their full size here and keep it, because the properties hold addresses of their
// elements; a resize would leave those dangling.
LineMaterialPropertyGroup::LineMaterialPropertyGroup() : m_floats(kNumRows * 4, 0.0f), m_ints(kNumRows, 0) {}

LineMaterialPropertyGroup::~LineMaterialPropertyGroup()
{
    if (m_group) m_group->Release();
}

float LineMaterialPropertyGroup::GetValue(const char* name) const
{
    const size_t row = RowOf(name);
    if (row >= kNumRows) return 0.0f;
    // For "Colour" this is the red channel alone.
    return kRows[row].m_integer ? float(m_ints[row]) : m_floats[row * 4];
}

// A second call drops the old group and binds a new one to the same arrays. A parent group takes
// precedence over the owner; with neither, only this record holds the group.
void LineMaterialPropertyGroup::AddProperties(Effect* owner, const char* groupName, PropertyGroup* parent)
{
    if (m_group) m_group->Release();
    m_name = groupName ? groupName : "";
    m_group = new PropertyGroup();
    m_group->SetName(m_name);
    for (size_t i = 0; i < kNumRows; ++i) {
        if (kRows[i].m_integer)
            m_group->AddIntProperty(kRows[i].m_name, kRows[i].m_default, &m_ints[i]);
        else
            m_group->AddFloatProperty(kRows[i].m_name, kRows[i].m_default, &m_floats[i * 4]);
    }
    for (const Row& row : kRows)
        if (row.m_olderName)
            if (Property* property = m_group->FindProperty(row.m_name)) property->AddAlias(row.m_olderName);
    if (parent)
        parent->AddSubGroup(m_group);
    else if (owner)
        owner->AddGroup(m_group);
}

void LineMaterialPropertyGroup::UpdateEnvelopes(Effect* owner, MaterialTarget* lineMaterial)
{
    if (!MaterialPropertyGroup::CanUpdate(m_group, owner, lineMaterial)) return;
    // Writes the current values into the arrays that GetValue reads below; without it stale values
    // would be pushed.
    m_group->EvaluateProperties(0.0f, 0.0f);
    for (const char* name : kEnvelopes) {
        Property* property = m_group->FindProperty(name);
        if (property && property->GetPropertyType() == Property::KIND_NUMBER)
            FillEnvelopeFromProperty(static_cast<PropertyNumber*>(property), 0, lineMaterial->FindEnvelope(name));
    }
    lineMaterial->SetOption("Thick Lines", int32_t(GetValue("Thick Lines")));
    static const char* const kColour[4] = {"Colour R", "Colour G", "Colour B", "Colour A"};
    // Read straight from the array, since GetValue gives one channel.
    const float* colour = &m_floats[RowOf("Colour") * 4];
    for (int c = 0; c < 4; ++c) lineMaterial->SetValue(kColour[c], colour[c]);
    lineMaterial->SetOption("Blend Mode", int32_t(GetValue("Blend Mode")));
    lineMaterial->SetOption("Use Vertex Colours", int32_t(GetValue("Use Vertex Colours")));
    // With the table's defaults the silhouette, unshared and other lines are on, so the mask is 1
    // + 4 + 8 = 13.
    int32_t mask = 0;
    for (const MaskBit& bit : kMaskBits)
        if (GetValue(bit.m_name) != 0.0f) mask += bit.m_bit;
    lineMaterial->SetOption("Line Kind Mask", mask);
}

bool LineMaterialPropertyGroup::DescribeProperty(PropertyRequest& request)
{
    if (!request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_LIST_ENTRIES:
        if (name == "Line Mode") PropertyChoices::Append(request, kLineModes);
        else if (name == "Blend Mode") PropertyChoices::Append(request, kBlendModes);
        else return false;
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        if (name == "Colour") return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_COLOUR);
        if (name == "Line Mode" || name == "Blend Mode")
            return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN);
        for (const char* box : kCheckBoxes)
            if (name == box) return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX);
        return false;
    case PropertyRequest::REQUEST_ENABLED:
        if (name == "Line Normal Difference Angle") {
            // The switch is read through GetValue, so the group is evaluated first to see its
            // current state. It starts at 0, which disables the angle.
            m_group->EvaluateProperties(0.0f, 0.0f);
            request.m_enabled = GetValue("Show Normal Difference Lines") != 0.0f;
            return true;
        }
        if (name == "Line Thickness") {
            m_group->EvaluateProperties(0.0f, 0.0f);
            request.m_enabled = GetValue("Thick Lines") != 0.0f;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Does nothing unless AddProperties has run on both sides.
void LineMaterialPropertyGroup::CopyFrom(const LineMaterialPropertyGroup& other)
{
    if (m_group && other.m_group) other.m_group->CopyValuesTo(m_group);
}

} // namespace Tessarine::FXBase
