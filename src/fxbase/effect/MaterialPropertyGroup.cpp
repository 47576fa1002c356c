/*
 * Turns a fixed table of material settings into a property group and pushes the results into a
 * run-time material. AddProperties binds one property per table row to the element of m_values
 * with the same index; UpdateEnvelopes evaluates the group, which fills those elements, and hands
 * the settings on as envelopes, options, a shader and textures. OnPropertyChanged and
 * DescribeProperty serve editing and read number settings from the properties rather than from
 * m_values. The table's names are the keys throughout, so a rename has to be made in each list
 * that uses the name.
 */
#include "fxbase/effect/MaterialPropertyGroup.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyResource.h"

#include <cstdio>
#include <cstring>

namespace Tessarine::FXBase {

static const char* const kMaterialPropertyGroupSource = "Effect\\MaterialPropertyGroup";

namespace {

// Where a default comes from when the group is made for a loaded material.
enum DefaultSource {
    FROM_LITERAL,
    FROM_DIFFUSE,
    FROM_SPECULAR,
    FROM_AMBIENT_OCCLUSION,
    FROM_NORMAL_MAP_MODE,
    FROM_UV_SCALE_X,
    FROM_UV_SCALE_Y,
    FROM_UV_OFFSET_X,
    FROM_UV_OFFSET_Y,
    FROM_DIFFUSE_UV_SCALE_X,
    FROM_DIFFUSE_UV_SCALE_Y,
    FROM_DIFFUSE_UV_OFFSET_X,
    FROM_DIFFUSE_UV_OFFSET_Y,
};

struct MaterialPropertyGroupRow {
    const char* m_name;
    char m_kind; // 'C' four-channel colour, 'F' float, 'I' integer, 'R' resource
    // Kept as text because that is the form in which properties take their defaults; a 'C' row has
    // four numbers.
    const char* m_default;
    // A row that names no source keeps its own text even when a loaded material supplies values.
    DefaultSource m_source = FROM_LITERAL;
};

// Registration order.
const MaterialPropertyGroupRow kMaterialPropertyGroupRows[] = {
    {"Colour", 'C', "1, 1, 1, 1", FROM_DIFFUSE},
    {"Specular Colour", 'C', "0.2, 0.2, 0.2, 1", FROM_SPECULAR},
    {"Brightness", 'F', "1"},
    {"Alpha", 'F', "1"},
    {"Alpha Mode", 'I', "0"},
    {"Blend Mode", 'I', "1"},
    {"Alpha Sort Bias", 'F', "0.0"},
    {"Backface Cull Mode", 'I', "2"},
    {"Flip Polygons", 'I', "0"},
    {"Wireframe", 'I', "0"},
    {"Colour Texture", 'R', "0"},
    {"Normal Map", 'R', "0"},
    {"Specular Map", 'R', "0"},
    {"Diffuse Map", 'R', "0"},
    {"Displacement Map", 'R', "0"},
    {"Roughness Map", 'R', "0"},
    {"Metallicness Map", 'R', "0"},
    {"Alpha Map", 'R', "0"},
    {"Emissiveness Map", 'R', "0"},
    {"Lit", 'I', "1"},
    {"Casts Shadows", 'I', "1"},
    {"Subsurface Scattering", 'I', "0"},
    {"Environment Mapping", 'I', "0"},
    {"Reflections", 'I', "0"},
    {"Refractions", 'I', "0"},
    {"Metallicness", 'F', "0"},
    {"Roughness", 'F', "0.1"},
    {"Specularity", 'F', "0.4"},
    {"Specular Anisotrophy", 'F', "0"},
    {"Emissiveness", 'F', "0"},
    {"Baked Diffuse Intensity", 'F', "1"},
    {"Use Diffuse Map As Ambient Occlusion", 'I', "0", FROM_AMBIENT_OCCLUSION},
    {"Displacement", 'F', "0.0"},
    {"Parallax Mapping", 'I', "0"},
    {"Displacement - Use Polygon UVs", 'I', "0"},
    {"Displacement - Fix Tessellation Seams", 'I', "0"},
    {"Normal Smoothness", 'F', "1"},
    {"Normal Map Mode", 'I', "0", FROM_NORMAL_MAP_MODE},
    {"Normal Map Strength", 'F', "1"},
    {"Normal Map - Invert Normal X", 'I', "0"},
    {"Normal Map - Invert Normal Y", 'I', "0"},
    {"Normal Map - Invert Normal Z", 'I', "0"},
    {"Rim Lighting Enabled", 'I', "0"},
    {"Rim Lighting Intensity", 'F', "0"},
    {"Rim Lighting Falloff", 'F', "5"},
    {"Motion Blur Velocity Scale", 'F', "1"},
    {"Glow Amount", 'F', "1"},
    {"Density", 'F', "0"},
    {"UV Scale X", 'F', "1", FROM_UV_SCALE_X},
    {"UV Scale Y", 'F', "1", FROM_UV_SCALE_Y},
    {"UV Offset X", 'F', "0", FROM_UV_OFFSET_X},
    {"UV Offset Y", 'F', "0", FROM_UV_OFFSET_Y},
    {"Diffuse UV Scale X", 'F', "1", FROM_DIFFUSE_UV_SCALE_X},
    {"Diffuse UV Scale Y", 'F', "1", FROM_DIFFUSE_UV_SCALE_Y},
    {"Diffuse UV Offset X", 'F', "0", FROM_DIFFUSE_UV_OFFSET_X},
    {"Diffuse UV Offset Y", 'F', "0", FROM_DIFFUSE_UV_OFFSET_Y},
    {"Texture Filter Mode", 'I', "2"},
    {"Texture Wrap Mode U", 'I', "0"},
    {"Texture Wrap Mode V", 'I', "0"},
    {"UV Remap Filtering", 'I', "0"},
    {"Texture Mip Bias", 'F', "0"},
    {"Shader", 'R', "0"},
};
// Also the size of m_values, so a row index is valid in both, and the result of a failed name
// search.
constexpr size_t kMaterialPropertyGroupNumRows = sizeof(kMaterialPropertyGroupRows) / sizeof(kMaterialPropertyGroupRows[0]);

// Bound to the material's envelopes of the same names, in this order.
const char* const kMaterialPropertyGroupEnvelopes[] = {
    "Brightness",         "Alpha",              "Metallicness",       "Roughness",
    "Specularity",        "Specular Anisotrophy", "Emissiveness",     "Baked Diffuse Intensity",
    "Density",            "Glow Amount",        "UV Scale X",         "UV Scale Y",
    "UV Offset X",        "UV Offset Y",        "Diffuse UV Scale X", "Diffuse UV Scale Y",
    "Diffuse UV Offset X", "Diffuse UV Offset Y", "Texture Mip Bias", "Motion Blur Velocity Scale",
    "Alpha Sort Bias",    "Displacement",       "Normal Map Strength", "Normal Smoothness",
    "Rim Lighting Intensity", "Rim Lighting Falloff",
};

// Copied into the material's options as they stand.
const char* const kOptions[] = {
    "Lit", "Subsurface Scattering", "Environment Mapping", "Normal Map Mode", "Parallax Mapping", "Alpha Mode",
    "Blend Mode", "Reflections", "Refractions", "Rim Lighting Enabled", "Texture Filter Mode",
    "Texture Wrap Mode U", "Texture Wrap Mode V", "Backface Cull Mode", "Flip Polygons", "Wireframe",
    "UV Remap Filtering", "Displacement - Use Polygon UVs", "Displacement - Fix Tessellation Seams",
    "Use Diffuse Map As Ambient Occlusion",
};

// Each text is both a property name and a texture name of the material, and has to be an 'R' row,
// since UpdateEnvelopes reads m_resource from it.
const char* const kTextureMaps[] = {"Colour Texture", "Normal Map",       "Specular Map",
                                    "Diffuse Map",    "Displacement Map", "Roughness Map",
                                    "Metallicness Map", "Alpha Map",      "Emissiveness Map"};

const char* const kMaterialPropertyGroupCheckBoxes[] = {
    "Lit", "Casts Shadows", "Subsurface Scattering", "Environment Mapping", "Reflections", "Refractions",
    "Normal Map - Invert Normal X", "Normal Map - Invert Normal Y", "Normal Map - Invert Normal Z",
    "Rim Lighting Enabled", "Flip Polygons", "Wireframe", "UV Remap Filtering", "Parallax Mapping",
    "Displacement - Use Polygon UVs", "Displacement - Fix Tessellation Seams", "Use Diffuse Map As Ambient Occlusion",
};

const PropertyChoice kMaterialPropertyGroupBlendModes[] = {{0, "Solid"},    {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"},
                                      {4, "Multiply"}, {5, "Max"},    {6, "Min"},      {7, "Screen"}};
const PropertyChoice kNormalMapModes[] = {
    {0, "Disabled"}, {1, "Normal Mapping - Tangent Space"}, {2, "Normal Mapping - Object Space"}};
const PropertyChoice kAlphaModes[] = {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}};
// The number is what is stored, not the position in the list: the default 2 is "Show Front Faces",
// listed second.
const PropertyChoice kCullModes[] = {{0, "Double Sided"}, {2, "Show Front Faces"}, {1, "Show Back Faces"}};
const PropertyChoice kFilterModes[] = {{0, "Point"}, {1, "Bilinear"}, {2, "Anisotrophic"}};
const PropertyChoice kWrapModes[] = {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}};

// Links a property name to its choices. DescribeProperty uses the same table for the drop-down
// widget and for its entries, so one cannot be offered without the other.
struct ChoiceList {
    const char* m_name;
    const PropertyChoice* m_choices;
    // Given by hand, because the pointer no longer carries the array's size; it must change with
    // the array.
    size_t m_count;
};
const ChoiceList kLists[] = {
    {"Blend Mode", kMaterialPropertyGroupBlendModes, 8},         {"Normal Map Mode", kNormalMapModes, 3},
    {"Alpha Mode", kAlphaModes, 3},         {"Backface Cull Mode", kCullModes, 3},
    {"Texture Filter Mode", kFilterModes, 3}, {"Texture Wrap Mode U", kWrapModes, 3},
    {"Texture Wrap Mode V", kWrapModes, 3},
};

// Linear search by exact text. A miss gives the row count, which is not a valid index, so Find
// turns it into null.
size_t MaterialPropertyGroupRowOf(const char* name)
{
    for (size_t i = 0; i < kMaterialPropertyGroupNumRows; ++i)
        if (std::strcmp(kMaterialPropertyGroupRows[i].m_name, name) == 0) return i;
    return kMaterialPropertyGroupNumRows;
}

bool OneOf(const std::string& name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return true;
    return false;
}

// Gives the text a property starts from. Without defaults, or for a row with no source, that is
// the table's text; otherwise the material's value is printed, so a diffuse colour of 0.5, 0.25,
// 1, 1 becomes "0.500000, 0.250000, 1.000000, 1.000000".
std::string DefaultText(const MaterialPropertyGroupRow& row, const MaterialDefaults* defaults)
{
    if (!defaults || row.m_source == FROM_LITERAL) return row.m_default;
    char text[160];
    auto colour = [&](const float* c) {
        std::snprintf(text, sizeof(text), "%f, %f, %f, %f", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
    };
    // Six decimals are kept, so a value such as 0.0000001 comes out as zero.
    auto number = [&](float v) { std::snprintf(text, sizeof(text), "%f", double(v)); };
    switch (row.m_source) {
    case FROM_DIFFUSE: colour(defaults->m_diffuse); break;
    case FROM_SPECULAR: colour(defaults->m_specular); break;
    case FROM_AMBIENT_OCCLUSION: std::snprintf(text, sizeof(text), "%d", int(defaults->m_useDiffuseMapAsAmbientOcclusion)); break;
    case FROM_NORMAL_MAP_MODE: std::snprintf(text, sizeof(text), "%d", int(defaults->m_normalMapMode)); break;
    case FROM_UV_SCALE_X: number(defaults->m_uvScale[0]); break;
    case FROM_UV_SCALE_Y: number(defaults->m_uvScale[1]); break;
    case FROM_UV_OFFSET_X: number(defaults->m_uvOffset[0]); break;
    case FROM_UV_OFFSET_Y: number(defaults->m_uvOffset[1]); break;
    case FROM_DIFFUSE_UV_SCALE_X: number(defaults->m_diffuseUvScale[0]); break;
    case FROM_DIFFUSE_UV_SCALE_Y: number(defaults->m_diffuseUvScale[1]); break;
    case FROM_DIFFUSE_UV_OFFSET_X: number(defaults->m_diffuseUvOffset[0]); break;
    case FROM_DIFFUSE_UV_OFFSET_Y: number(defaults->m_diffuseUvOffset[1]); break;
    default: return row.m_default;
    }
    return text;
}

} // namespace

// Gives every row its element and sets some starting values, so GetValue("Alpha") is already 1
// before AddProperties has made a group.
MaterialPropertyGroup::MaterialPropertyGroup() : m_values(kMaterialPropertyGroupNumRows)
{
    // The names must be table rows, because the result of Find is used without a test, and a list
    // may not be longer than the four channels of a colour.
    auto set = [this](const char* name, std::initializer_list<float> values, int integer = 0) {
        Value* value = Find(name);
        size_t i = 0;
        for (float v : values) value->m_floats[i++] = v;
        value->m_int = integer;
    };
    set("Colour", {1.0f, 1.0f, 1.0f, 1.0f});
    set("Specular Colour", {0.2f, 0.2f, 0.2f, 1.0f});
    set("Brightness", {1.0f});
    set("Alpha", {1.0f});
    set("Baked Diffuse Intensity", {1.0f});
    set("Rim Lighting Falloff", {5.0f});
    set("Texture Filter Mode", {}, 2);
    set("Backface Cull Mode", {}, 2);
}

MaterialPropertyGroup::~MaterialPropertyGroup()
{
    if (m_group) m_group->Release();
}

MaterialPropertyGroup::Value* MaterialPropertyGroup::Find(const char* name)
{
    const size_t row = MaterialPropertyGroupRowOf(name);
    return row < kMaterialPropertyGroupNumRows ? &m_values[row] : nullptr;
}

const MaterialPropertyGroup::Value* MaterialPropertyGroup::Find(const char* name) const
{
    const size_t row = MaterialPropertyGroupRowOf(name);
    return row < kMaterialPropertyGroupNumRows ? &m_values[row] : nullptr;
}

// An integer is converted to float so that one call serves both number kinds; a colour gives its
// first channel, and an unknown name 0.
float MaterialPropertyGroup::GetValue(const char* name) const
{
    const Value* value = Find(name);
    if (!value) return 0.0f;
    const char kind = kMaterialPropertyGroupRows[MaterialPropertyGroupRowOf(name)].m_kind;
    return kind == 'I' ? float(value->m_int) : value->m_floats[0];
}

Resource* MaterialPropertyGroup::GetResource(const char* name) const
{
    const Value* value = Find(name);
    return value ? value->m_resource : nullptr;
}

// Asks the property itself, where GetValue reads the copy in m_values. No group, an unknown name
// or a property that is not a number gives 0, which callers cannot tell from a real 0.
float MaterialPropertyGroup::PropertyValue(const char* name) const
{
    Property* property = m_group ? m_group->FindProperty(name) : nullptr;
    if (!property || property->GetPropertyType() != Property::KIND_NUMBER) return 0.0f;
    return static_cast<PropertyNumber*>(property)->GetChannelValue(0);
}

// Builds the group row by row in table order. When a parent is given the group goes there and the
// owner is not used; with neither, this object alone holds it. Called again, it drops its
// reference to the old group and binds the same values to the new one.
void MaterialPropertyGroup::AddProperties(Effect* owner, const char* groupName, PropertyGroup* parent,
                                          const MaterialDefaults* defaults)
{
    if (m_group) m_group->Release();
    m_name = groupName ? groupName : "";
    m_group = new PropertyGroup();
    m_group->SetName(m_name);
    for (size_t i = 0; i < kMaterialPropertyGroupNumRows; ++i) {
        const MaterialPropertyGroupRow& row = kMaterialPropertyGroupRows[i];
        const std::string text = DefaultText(row, defaults);
        // The property gets this element's address, so m_values must not be resized while the
        // group is in use.
        Value& value = m_values[i];
        switch (row.m_kind) {
        case 'I': m_group->AddIntProperty(row.m_name, text, &value.m_int); break;
        case 'R': m_group->AddResourceProperty(row.m_name, text, &value.m_resource); break;
        default: m_group->AddFloatProperty(row.m_name, text, value.m_floats); break;
        }
    }
    if (parent) {
        parent->AddSubGroup(m_group);
    } else if (owner) {
        owner->AddGroup(m_group);
    }
}

// Static, so the line material's group can share it. The tests stop at the first null, log it and
// refuse the update before anything in the material is changed.
bool MaterialPropertyGroup::CanUpdate(const PropertyGroup* group, const Effect* owner, const MaterialTarget* material)
{
    if (!group) {
        TESS_LOG(1, kMaterialPropertyGroupSource, "m_group") << "NULL property group in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    if (!owner) {
        TESS_LOG(1, kMaterialPropertyGroupSource, "owner") << "NULL parent node in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    if (!material) {
        TESS_LOG(1, kMaterialPropertyGroupSource, "material") << "NULL material in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    return true;
}

void MaterialPropertyGroup::UpdateEnvelopes(Effect* owner, MaterialTarget* material)
{
    if (!CanUpdate(m_group, owner, material)) return;
    // Has to come first: the options, mask, shader and textures below are read from m_values,
    // which this brings up to date for time 0.
    m_group->EvaluateProperties(0.0f, 0.0f);
    // The type is checked before the cast, since FindProperty gives a plain Property; a name that
    // is missing or not a number yields null.
    auto number = [this](const char* name) {
        Property* property = m_group->FindProperty(name);
        return property && property->GetPropertyType() == Property::KIND_NUMBER
                   ? static_cast<PropertyNumber*>(property)
                   : nullptr;
    };
    for (const char* name : kMaterialPropertyGroupEnvelopes) FillEnvelopeFromProperty(number(name), 0, material->FindEnvelope(name));
    static const char* const kColourEnvelopes[2][4] = {
        {"Colour R", "Colour G", "Colour B", "Colour A"},
        {"Specular Colour R", "Specular Colour G", "Specular Colour B", "Specular Colour A"}};
    // The material has a separate envelope per channel, so c = 2 links channel 2 of "Colour" to
    // "Colour B" and of "Specular Colour" to "Specular Colour B".
    for (int32_t c = 0; c < 4; ++c) {
        FillEnvelopeFromProperty(number("Colour"), c, material->FindEnvelope(kColourEnvelopes[0][c]));
        FillEnvelopeFromProperty(number("Specular Colour"), c, material->FindEnvelope(kColourEnvelopes[1][c]));
    }
    // Reduced to 0 or 1, unlike the options in the loop below, which pass on the stored number.
    material->SetOption("Casts Shadows", Find("Casts Shadows")->m_int != 0 ? 1 : 0);
    for (const char* name : kOptions) material->SetOption(name, Find(name)->m_int);
    // One bit per axis: inverting X and Z gives 1 | 4 = 5.
    const int32_t invertMask = (Find("Normal Map - Invert Normal X")->m_int ? 1 : 0) |
                               (Find("Normal Map - Invert Normal Y")->m_int ? 2 : 0) |
                               (Find("Normal Map - Invert Normal Z")->m_int ? 4 : 0);
    material->SetOption("Normal Map Invert Mask", invertMask);
    material->SetShader(Find("Shader")->m_resource);
    for (const char* map : kTextureMaps) material->SetTexture(map, Find(map)->m_resource);
}

// Choosing a normal map while its mode is 0, "Disabled", switches the mode to 1, tangent space, so
// the map is not left disabled. A mode already set to 2 is left alone, and so is the mode when the
// map is cleared.
void MaterialPropertyGroup::OnPropertyChanged(Property* property)
{
    if (!property || !m_group || property->GetName() != "Normal Map") return;
    if (property->GetPropertyType() != Property::KIND_RESOURCE) return;
    if (static_cast<PropertyResource*>(property)->GetValue() == 0) return;
    Property* mode = m_group->FindProperty("Normal Map Mode");
    if (!mode || PropertyValue("Normal Map Mode") != 0.0f) return;
    mode->FromText("1");
    // Written as well as the property, so GetValue gives 1 without depending on another
    // evaluation.
    Find("Normal Map Mode")->m_int = 1;
}

void MaterialPropertyGroup::CopyFrom(const MaterialPropertyGroup& other)
{
    if (!m_group || !other.m_group) return;
    other.m_group->CopyValuesTo(m_group);
}

// True means the request is answered here. False lets a caller such as MaterialNode ask its base
// class instead.
bool MaterialPropertyGroup::DescribeProperty(PropertyRequest& request)
{
    if (!request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_WIDGET_KIND:
        if (name == "Colour" || name == "Specular Colour") return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_COLOUR);
        for (const ChoiceList& list : kLists)
            if (name == list.m_name) return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN);
        if (OneOf(name, kMaterialPropertyGroupCheckBoxes, std::size(kMaterialPropertyGroupCheckBoxes)))
            return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX);
        return false;
    case PropertyRequest::REQUEST_LIST_ENTRIES:
        for (const ChoiceList& list : kLists)
            if (name == list.m_name) {
                PropertyChoices::Append(request, list.m_choices, list.m_count);
                return true;
            }
        return false;
    case PropertyRequest::REQUEST_RESOURCE_TYPES:
        if (name == "Colour Image" || OneOf(name, kTextureMaps, std::size(kTextureMaps))) {
            request.m_allowedResourceTypes.push_back(kImageResourceClassId);
            return true;
        }
        if (name == "Shader") {
            request.m_allowedResourceTypes.push_back(kShaderResourceClassId);
            return true;
        }
        return false;
    // Only a disabled setting gets an answer; otherwise false leaves m_enabled as the caller had
    // it.
    case PropertyRequest::REQUEST_ENABLED: {
        const bool lit = PropertyValue("Lit") != 0.0f;
        bool disabled = false;
        // A lit, fully metallic surface disables these two. The limit of 0.9999 lets a value that
        // is 1 apart from rounding count as full.
        if (name == "Colour" || name == "Specularity")
            disabled = PropertyValue("Metallicness") >= 0.9999f && lit;
        // Keeps the result so far, because "Specularity" is in both tests: with Lit at 0 the first
        // one leaves it enabled and this one disables it.
        if (name == "Specular Colour" || name == "Metallicness" || name == "Roughness" || name == "Specularity" ||
            name == "Specular Anisotrophy")
            disabled = disabled || !lit;
        // Overwrites instead of combining, which works because none of these names occurs in the
        // tests above.
        if (name == "Normal Map Strength" || name == "Normal Map - Invert Normal X" ||
            name == "Normal Map - Invert Normal Y" || name == "Normal Map - Invert Normal Z")
            disabled = PropertyValue("Normal Map Mode") == 0.0f;
        if (name == "Rim Lighting Intensity" || name == "Rim Lighting Falloff")
            disabled = PropertyValue("Rim Lighting Enabled") == 0.0f;
        // The parent is tested for null before its name is read. In a group named "Lines" the
        // blend mode is open only with Alpha Mode 2, "Alpha Blended"; in other groups this test
        // does not apply.
        if (name == "Blend Mode" && request.m_property->GetParentGroup() &&
            request.m_property->GetParentGroup()->GetName() == "Lines")
            disabled = PropertyValue("Alpha Mode") != 2.0f;
        if (!disabled) return false;
        request.m_enabled = false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace Tessarine::FXBase
