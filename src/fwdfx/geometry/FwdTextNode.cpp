#include "fwdfx/geometry/FwdTextNode.h"

#include "d3d11/FontFace.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdFontResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <cstring>

namespace Tessarine::FwdFX {

const char* const FwdTextNode::kClassId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";

namespace {

const char* const kAttributes = "Attributes";
const char* const kTextBox = "Text Box";
const char* const kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";
using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Write On Off Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "None"}, {1, "Words"}, {2, "Letters"}, {3, "Words (Normalised)"}, {4, "Letters (Normalised)"}},
         {}},
        {"Write Off Function", Request::WIDGET_DROPDOWN, {{0, "Envelope"}, {1, "Offset Write On"}}, {}},
        {"Justification", Request::WIDGET_DROPDOWN, {{0, "Left"}, {1, "Right"}, {2, "Centre"}}, {}},
        {"Kerning Mode", Request::WIDGET_DROPDOWN, {{0, "Kerning Table"}, {1, "Optical"}}, {}},
        {"Creation Plane", Request::WIDGET_DROPDOWN, {{0, "YZ"}, {1, "XZ"}, {2, "XY"}}, {}},
        {"Static Geometry (Generate Only Once)", Request::WIDGET_CHECKBOX, {}, {}},
        {"Fit To Box", Request::WIDGET_CHECKBOX, {}, {}},
        {"Lit", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Casts Shadows", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Font", 0, {}, {FwdFontResource::kTypeId}},
        {"Shader", 0, {}, {kUberShaderResourceType}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

// The properties whose change lays the text out again.
const char* const kTextProperties[] = {"Font",         "Text String",    "Kerning",      "Line Spacing",
                                       "Point Size",   "Justification",  "Kerning Mode", "Creation Plane",
                                       "Size Scale",   "Letter Spacing Scale", "Letter Gap", "Word Spacing"};

bool InGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* parent = property ? property->GetParentGroup() : nullptr;
    return parent && parent->GetName() == group;
}

} // namespace

FwdTextNode::FwdTextNode() : FwdBaseNode("Text")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Font", "0", &m_fontResource);
    AddFloatProperty(kAttributes, "Visible", "1", &m_visible);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddStringProperty(kAttributes, "Text String", "", &m_textString);
    AddFloatProperty(kAttributes, "Kerning", "1", &m_kerning);
    AddFloatProperty(kAttributes, "Letter Spacing Scale", "1", &m_letterSpacingScale);
    AddFloatProperty(kAttributes, "Letter Gap", "0", &m_letterGap);
    AddFloatProperty(kAttributes, "Word Spacing", "1", &m_wordSpacing);
    AddFloatProperty(kAttributes, "Line Spacing", "1", &m_lineSpacing);
    AddIntProperty(kAttributes, "Point Size", "32", &m_pointSize);
    AddIntProperty(kAttributes, "Write On Off Mode", "0", &m_writeOnOffMode);
    AddIntProperty(kAttributes, "Write Off Function", "0", &m_writeOffFunction);
    AddIntProperty(kAttributes, "Justification", "0", &m_justification);
    AddIntProperty(kAttributes, "Kerning Mode", "0", &m_kerningMode);
    AddIntProperty(kAttributes, "Creation Plane", "2", &m_creationPlane);
    AddFloatProperty(kAttributes, "Size Scale", "0.1", &m_sizeScale);
    AddFloatProperty(kAttributes, "Extrude Amount", "0.1", &m_extrudeAmount);
    AddFloatProperty(kAttributes, "Bevel Amount", "0", &m_bevelAmount);
    AddFloatProperty(kAttributes, "Write On Time", "0", &m_writeOnTime);
    AddFloatProperty(kAttributes, "Write Off Time", "0", &m_writeOffTime);
    AddFloatProperty(kAttributes, "Write Off Time Offset", "1", &m_writeOffTimeOffset);
    AddFloatProperty(kAttributes, "Write On Space Duration", "1", &m_writeOnSpaceDuration);
    AddIntProperty(kAttributes, "Static Geometry (Generate Only Once)", "0", &m_staticGeometry);
    AddFloatProperty(kAttributes, "Normal Smoothing Angle", "60", &m_normalSmoothingAngle);
    AddIntProperty(kTextBox, "Fit To Box", "0", &m_fitToBox);
    AddFloatProperty(kTextBox, "Box X0", "-5", &m_box[0]);
    AddFloatProperty(kTextBox, "Box Y0", "-5", &m_box[1]);
    AddFloatProperty(kTextBox, "Box X1", "5", &m_box[2]);
    AddFloatProperty(kTextBox, "Box Y1", "5", &m_box[3]);
    AddResourceProperty(kAttributes, "Generator Shader", "0", &m_generatorShaderResource);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Text");
}

FwdTextNode::~FwdTextNode()
{
    BindSceneNode(nullptr);
}

std::string FwdTextNode::GetDescription() const
{
    return m_textString.empty() ? " <empty>" : ": " + m_textString;
}

void FwdTextNode::UpdateTextAndFont()
{
    // One character past the node's limit is enough for it to see the cut.
    m_wideText.clear();
    for (const char c : m_textString) {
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
    auto* node = dynamic_cast<Fwd::TextNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_writeOnOffMode = m_writeOnOffMode;
    node->m_writeOffFunction = m_writeOffFunction;
    node->m_justification = m_justification;
    node->m_creationPlane = m_creationPlane;
    node->m_sizeScale = m_sizeScale;
    node->m_kerningMode = m_kerningMode;
    node->m_staticGeometry = m_staticGeometry;
    node->SetDrawShader(UberShaderResource::GetShaderOf(m_shaderResource));
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShaderResource));
    LineMaterialTarget lines(node->m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    MaterialParametersTarget material(node->m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(kAttributes, "Visible", 0, &node->m_visible);
    BindEnvelope(kAttributes, "Extrude Amount", 0, &node->m_extrudeAmount);
    BindEnvelope(kAttributes, "Bevel Amount", 0, &node->m_bevelAmount);
    BindEnvelope(kAttributes, "Write On Time", 0, &node->m_writeOnTime);
    BindEnvelope(kAttributes, "Write Off Time", 0, &node->m_writeOffTime);
    BindEnvelope(kAttributes, "Write Off Time Offset", 0, &node->m_writeOffOnOffset);
    BindEnvelope(kAttributes, "Write On Space Duration", 0, &node->m_writeOnSpaceDuration);
    BindEnvelope(kAttributes, "Normal Smoothing Angle", 0, &node->m_normalSmoothingAngle);
    BindEnvelope(kTextBox, "Box X0", 0, &node->m_boxX0);
    BindEnvelope(kTextBox, "Box Y0", 0, &node->m_boxY0);
    BindEnvelope(kTextBox, "Box X1", 0, &node->m_boxX1);
    BindEnvelope(kTextBox, "Box Y1", 0, &node->m_boxY1);
    m_node.m_fitToBox = m_fitToBox;
    UpdateTextAndFont();
}

bool FwdTextNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_lines.DescribeProperty(request) || m_material.DescribeProperty(request)) return true;
    FXBase::Property* property = request.m_property;
    if (property && (InGroup(property, kAttributes) || InGroup(property, kTextBox))) {
        const std::string& name = property->GetName();
        if (AnswerFromTable(request, Answers())) return true;
        if (request.m_code == Request::REQUEST_DRAG_STEP && name == "Extrude Amount") {
            request.m_dragStep = 1.0f;
            return true;
        }
        if (request.m_code == Request::REQUEST_ENABLED && InGroup(property, kTextBox) && name != "Fit To Box") {
            request.m_enabled = m_fitToBox != 0;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

int FwdTextNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    if (property && InGroup(property, kAttributes))
        for (const char* name : kTextProperties)
            if (property->GetName() == name) {
                UpdateTextAndFont();
                break;
            }
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
