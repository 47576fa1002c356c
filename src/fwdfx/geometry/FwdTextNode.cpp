/*
 * Turns the document's text, font and spacing settings into a run-time text layout, and hands over
 * shaders, line settings and material. The rows bind most values directly; what they only keep is
 * passed on by the apply step. The layout is handed over from two places, each apply and each
 * change of a listed text property, and both go through the same update, which reuses one member
 * buffer for the widened text. Property questions pass from the embedded groups to the rows, then
 * to two special answers, and last to the base class.
 */
#include "fwdfx/geometry/FwdTextNode.h"

#include "d3d11/FontFace.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdFontResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

// These names serve the rows, the list of layout properties and the comparisons further down. A
// name spelt differently in one of those places would still compile, but its property would no
// longer match there.
constexpr const char* kTextAttributes = "Attributes";
constexpr const char* kTextBox = "Text Box";
constexpr const char* kFont = "Font";
constexpr const char* kTextString = "Text String";
constexpr const char* kKerning = "Kerning";
constexpr const char* kLetterSpacingScale = "Letter Spacing Scale";
constexpr const char* kLetterGap = "Letter Gap";
constexpr const char* kWordSpacing = "Word Spacing";
constexpr const char* kLineSpacing = "Line Spacing";
constexpr const char* kPointSize = "Point Size";
constexpr const char* kJustification = "Justification";
constexpr const char* kKerningMode = "Kerning Mode";
constexpr const char* kCreationPlane = "Creation Plane";
constexpr const char* kSizeScale = "Size Scale";
constexpr const char* kExtrudeAmount = "Extrude Amount";
constexpr const char* kFitToBox = "Fit To Box";
using TextRequest = FXBase::PropertyRequest;
using TextRow = FwdTextNode::Row;
const char* const kFontTypes[] = {FwdFontResource::kTypeId, nullptr};

// The numbers of these choices are copied unchanged into the run-time node, so their order on the
// page may change but a number must keep its meaning.
constexpr FXBase::PropertyChoice kWriteOnOffModes[] = {
        {0, "None"}, {1, "Words"}, {2, "Letters"}, {3, "Words (Normalised)"}, {4, "Letters (Normalised)"}};
constexpr FXBase::PropertyChoice kWriteOffFunctions[] = {{0, "Envelope"}, {1, "Offset Write On"}};
constexpr FXBase::PropertyChoice kJustifications[] = {{0, "Left"}, {1, "Right"}, {2, "Centre"}};
constexpr FXBase::PropertyChoice kKerningModes[] = {{0, "Kerning Table"}, {1, "Optical"}};
constexpr FXBase::PropertyChoice kCreationPlanes[] = {{0, "YZ"}, {1, "XZ"}, {2, "XY"}};

// The properties whose change lays the text out again.
const char* const kTextProperties[] = {kFont,      kTextString,         kKerning,     kLineSpacing,
                                       kPointSize, kJustification,      kKerningMode, kCreationPlane,
                                       kSizeScale, kLetterSpacingScale, kLetterGap,   kWordSpacing};

// True only when the property's direct parent group has this name. A null property or one without
// a parent group gives false, so callers may pass either.
bool InGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* parent = property ? property->GetParentGroup() : nullptr;
    return parent && parent->GetName() == group;
}

} // namespace

// The order matters: GetTextString finds its text by position, and "Text String" is the fourth
// row, index 3. A row put in above it must raise kTextStringRow as well.
const TextRow FwdTextNode::kRows[] = {
        Row{kTextAttributes, kFont, "0"}.Keeps(&V::m_fontResource).Accepts(kFontTypes),
        Row{kTextAttributes, "Visible", "1"}.Drives(&N::m_visible),
        Row{kTextAttributes, "Shader", "0"}
                .Keeps(&V::m_shaderResource)
                .Accepts(GeometryNames::kUberShaderTypes),
        // Read by the text's layout (kTextStringRow).
        Row{kTextAttributes, kTextString, ""}.Kind(FXBase::kRowText),
        // The font's settings are laid out with the text; the box switch goes
        // to the type's own node whatever node the values are applied to.
        Row{kTextAttributes, kKerning, "1"}.Keeps(&V::m_kerning),
        Row{kTextAttributes, kLetterSpacingScale, "1"}.Keeps(&V::m_letterSpacingScale),
        Row{kTextAttributes, kLetterGap, "0"}.Keeps(&V::m_letterGap),
        Row{kTextAttributes, kWordSpacing, "1"}.Keeps(&V::m_wordSpacing),
        Row{kTextAttributes, kLineSpacing, "1"}.Keeps(&V::m_lineSpacing),
        Row{kTextAttributes, kPointSize, "32"}.Keeps(&V::m_pointSize),
        Row{kTextAttributes, "Write On Off Mode", "0"}
                .Copies(&N::m_writeOnOffMode)
                .NumberedChoices(kWriteOnOffModes),
        Row{kTextAttributes, "Write Off Function", "0"}
                .Copies(&N::m_writeOffFunction)
                .NumberedChoices(kWriteOffFunctions),
        Row{kTextAttributes, kJustification, "0"}.Copies(&N::m_justification).NumberedChoices(kJustifications),
        Row{kTextAttributes, kKerningMode, "0"}.Copies(&N::m_kerningMode).NumberedChoices(kKerningModes),
        Row{kTextAttributes, kCreationPlane, "2"}.Copies(&N::m_creationPlane).NumberedChoices(kCreationPlanes),
        Row{kTextAttributes, kSizeScale, "0.1"}.Copies(&N::m_sizeScale),
        Row{kTextAttributes, kExtrudeAmount, "0.1"}.Drives(&N::m_extrudeAmount),
        Row{kTextAttributes, "Bevel Amount", "0"}.Drives(&N::m_bevelAmount),
        Row{kTextAttributes, "Write On Time", "0"}.Drives(&N::m_writeOnTime),
        Row{kTextAttributes, "Write Off Time", "0"}.Drives(&N::m_writeOffTime),
        Row{kTextAttributes, "Write Off Time Offset", "1"}.Drives(&N::m_writeOffOnOffset),
        Row{kTextAttributes, "Write On Space Duration", "1"}.Drives(&N::m_writeOnSpaceDuration),
        Row{kTextAttributes, "Static Geometry (Generate Only Once)", "0"}
                .Copies(&N::m_staticGeometry)
                .Widget(GeometryNames::kCheckBox),
        Row::Of(kTextAttributes, Fwd::kTextNodeParameters, &N::m_normalSmoothingAngle),
        Row{kTextBox, kFitToBox, "0"}.Keeps(&V::m_fitToBox).Widget(GeometryNames::kCheckBox),
        Row{kTextBox, "Box X0", "-5"}.Drives(&N::m_boxX0),
        Row{kTextBox, "Box Y0", "-5"}.Drives(&N::m_boxY0),
        Row{kTextBox, "Box X1", "5"}.Drives(&N::m_boxX1),
        Row{kTextBox, "Box Y1", "5"}.Drives(&N::m_boxY1),
        Row{kTextAttributes, "Generator Shader", "0"}
                .Keeps(&V::m_generatorShaderResource)
                .Accepts(kShaderResourceTypes),
};

FwdTextNode::FwdTextNode()
{
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

const std::string& FwdTextNode::GetTextString() const { return RowValues().m_texts[kTextStringRow]; }

// The text "Hi" gives ": Hi". The empty case has no colon, which keeps it apart from a text that
// really reads "<empty>".
std::string FwdTextNode::GetDescription() const
{
    return GetTextString().empty() ? " <empty>" : ": " + GetTextString();
}

// Widens the text and gives it to the type's own node with the font and spacing in one call, so
// the layout never sees a new text with old settings. The buffer is emptied first, as it still
// holds the previous text.
void FwdTextNode::UpdateTextAndFont()
{
    // One character past the node's limit is enough for it to see the cut.
    m_wideText.clear();
    for (const char c : GetTextString()) {
        // A zero byte ends the text early. The size is tested before the push, so with a limit of
        // 3 a text of five characters stops at four.
        if (c == 0 || m_wideText.size() > Scenegraph::TextNode::kMaxTextLength) break;
        // The cast to unsigned comes first because char may be signed: byte 0x80 must be looked up
        // as 128, not as -128.
        m_wideText.push_back(char16_t(D3D11::FontFace::CodePointOfByte(uint8_t(c))));
    }
    // No resource, or one of another kind, gives a null pointer here, and the node is then handed
    // a null font along with the text.
    const auto* font = dynamic_cast<const FwdFontResource*>(m_fontResource);
    m_node.SetFont(font ? font->GetFont() : nullptr, m_pointSize, 0, 1.0f, m_kerning, m_letterSpacingScale, m_letterGap,
                   m_wordSpacing, m_lineSpacing, m_wideText);
}

void FwdTextNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::TextNode& node = FXBase::ApplyTargetOf<Fwd::TextNode>(target, m_node);
    node.SetDrawShader(UberShaderResource::GetShaderOf(m_shaderResource));
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShaderResource));
    // The two targets are short-lived wrappers around the node's own line settings and material;
    // the groups write through them during the call.
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    MaterialParametersTarget material(node.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
    m_node.m_fitToBox = m_fitToBox;
    UpdateTextAndFont();
}

bool FwdTextNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_lines.DescribeProperty(request) || m_material.DescribeProperty(request)) return true;
    FXBase::Property* property = request.m_property;
    // Names are compared only inside these two groups, so a property of the same name in some
    // other group is left to the base class.
    if (property && (InGroup(property, kTextAttributes) || InGroup(property, kTextBox))) {
        const std::string& name = property->GetName();
        // The rows answer first, so the cases below get only what the rows leave open.
        if (FXBase::DescribePropertyRows(*this, request)) return true;
        if (request.m_code == TextRequest::REQUEST_DRAG_STEP && name == kExtrudeAmount) {
            request.m_dragStep = 1.0f;
            return true;
        }
        // The box edges are enabled only while the box is in use. The switch itself is left out,
        // since otherwise turning it off would disable the one control that turns it on again.
        if (request.m_code == TextRequest::REQUEST_ENABLED && InGroup(property, kTextBox) && name != kFitToBox) {
            request.m_enabled = m_fitToBox != 0;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

int FwdTextNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    // Properties of the "Text Box" group do not pass this test, so moving a box edge starts no new
    // layout from here.
    if (property && InGroup(property, kTextAttributes))
        for (const char* name : kTextProperties)
            if (property->GetName() == name) {
                // One match is enough, so the text is laid out at most once for each change.
                UpdateTextAndFont();
                break;
            }
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
