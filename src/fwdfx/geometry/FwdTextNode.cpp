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

const char* const FwdTextNode::kClassId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";

namespace {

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
using TextRow = FXBase::PropertyRow<Fwd::TextNode, FwdTextNode>;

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

bool InGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* parent = property ? property->GetParentGroup() : nullptr;
    return parent && parent->GetName() == group;
}

} // namespace

FwdTextNode::FwdTextNode() : FwdBaseNode("Text")
{
    BindSceneNode(&m_node);
    using N = Fwd::TextNode;
    using T = FwdTextNode;
    static const char* const kFontTypes[] = {FwdFontResource::kTypeId, nullptr};
    static const TextRow kHead[] = {
            TextRow{kTextAttributes, kFont, "0"}.Keeps(&T::m_fontResource).Accepts(kFontTypes),
            TextRow{kTextAttributes, "Visible", "1"}.Drives(&N::m_visible),
            TextRow{kTextAttributes, "Shader", "0"}
                    .Keeps(&T::m_shaderResource)
                    .Accepts(GeometryNames::kUberShaderTypes),
    };
    // A table of its own, so the text is its row 0.
    static const TextRow kText[] = {TextRow{kTextAttributes, kTextString, ""}.Kind(FXBase::kRowText)};
    // The font's settings are laid out with the text; the box switch goes
    // to the type's own node whatever node the values are applied to.
    static const TextRow kRows[] = {
            TextRow{kTextAttributes, kKerning, "1"}.Keeps(&T::m_kerning),
            TextRow{kTextAttributes, kLetterSpacingScale, "1"}.Keeps(&T::m_letterSpacingScale),
            TextRow{kTextAttributes, kLetterGap, "0"}.Keeps(&T::m_letterGap),
            TextRow{kTextAttributes, kWordSpacing, "1"}.Keeps(&T::m_wordSpacing),
            TextRow{kTextAttributes, kLineSpacing, "1"}.Keeps(&T::m_lineSpacing),
            TextRow{kTextAttributes, kPointSize, "32"}.Keeps(&T::m_pointSize),
            TextRow{kTextAttributes, "Write On Off Mode", "0"}
                    .Copies(&N::m_writeOnOffMode)
                    .NumberedChoices(kWriteOnOffModes),
            TextRow{kTextAttributes, "Write Off Function", "0"}
                    .Copies(&N::m_writeOffFunction)
                    .NumberedChoices(kWriteOffFunctions),
            TextRow{kTextAttributes, kJustification, "0"}.Copies(&N::m_justification).NumberedChoices(kJustifications),
            TextRow{kTextAttributes, kKerningMode, "0"}.Copies(&N::m_kerningMode).NumberedChoices(kKerningModes),
            TextRow{kTextAttributes, kCreationPlane, "2"}.Copies(&N::m_creationPlane).NumberedChoices(kCreationPlanes),
            TextRow{kTextAttributes, kSizeScale, "0.1"}.Copies(&N::m_sizeScale),
            TextRow{kTextAttributes, kExtrudeAmount, "0.1"}.Drives(&N::m_extrudeAmount),
            TextRow{kTextAttributes, "Bevel Amount", "0"}.Drives(&N::m_bevelAmount),
            TextRow{kTextAttributes, "Write On Time", "0"}.Drives(&N::m_writeOnTime),
            TextRow{kTextAttributes, "Write Off Time", "0"}.Drives(&N::m_writeOffTime),
            TextRow{kTextAttributes, "Write Off Time Offset", "1"}.Drives(&N::m_writeOffOnOffset),
            TextRow{kTextAttributes, "Write On Space Duration", "1"}.Drives(&N::m_writeOnSpaceDuration),
            TextRow{kTextAttributes, "Static Geometry (Generate Only Once)", "0"}
                    .Copies(&N::m_staticGeometry)
                    .Widget(GeometryNames::kCheckBox),
            TextRow::Of(kTextAttributes, Fwd::kTextNodeParameters, &N::m_normalSmoothingAngle).Default("60"),
            TextRow{kTextBox, kFitToBox, "0"}.Keeps(&T::m_fitToBox).Widget(GeometryNames::kCheckBox),
            TextRow{kTextBox, "Box X0", "-5"}.Drives(&N::m_boxX0),
            TextRow{kTextBox, "Box Y0", "-5"}.Drives(&N::m_boxY0),
            TextRow{kTextBox, "Box X1", "5"}.Drives(&N::m_boxX1),
            TextRow{kTextBox, "Box Y1", "5"}.Drives(&N::m_boxY1),
            TextRow{kTextAttributes, "Generator Shader", "0"}
                    .Keeps(&T::m_generatorShaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kHead, m_node);
    m_textString = &FXBase::AddPropertyRows(*this, kText, m_node);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Text");
}

FwdTextNode::~FwdTextNode() { BindSceneNode(nullptr); }

const std::string& FwdTextNode::GetTextString() const { return m_textString->Values().m_texts[0]; }

std::string FwdTextNode::GetDescription() const
{
    return GetTextString().empty() ? " <empty>" : ": " + GetTextString();
}

void FwdTextNode::UpdateTextAndFont()
{
    // One character past the node's limit is enough for it to see the cut.
    m_wideText.clear();
    for (const char c : GetTextString()) {
        if (c == 0 || m_wideText.size() > Scenegraph::TextNode::kMaxTextLength) break;
        m_wideText.push_back(char16_t(D3D11::FontFace::CodePointOfByte(uint8_t(c))));
    }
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
    if (property && (InGroup(property, kTextAttributes) || InGroup(property, kTextBox))) {
        const std::string& name = property->GetName();
        if (FXBase::DescribePropertyRows(*this, request)) return true;
        if (request.m_code == TextRequest::REQUEST_DRAG_STEP && name == kExtrudeAmount) {
            request.m_dragStep = 1.0f;
            return true;
        }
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
    if (property && InGroup(property, kTextAttributes))
        for (const char* name : kTextProperties)
            if (property->GetName() == name) {
                UpdateTextAndFont();
                break;
            }
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
