#include "fwdfx/postfx/FwdColourProcessingPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/CubeLUTAndIcon.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

// The grading colours: group, property, and the run-time slot they fill.
struct ColourGradingProperty {
    const char* m_group;
    const char* m_name;
    int32_t m_slot;
};
using G = Fwd::ColourGradingNode;
const ColourGradingProperty kGradingColours[] = {
        {"Global", "Global Tint", G::kGlobalTint},
        {"Global", "Global Offset", G::kGlobalOffset},
        {"Highlights", "Highlight Tint", G::kHighlightTint},
        {"Highlights", "Highlight Offset", G::kHighlightOffset},
        {"Highlights", "Highlight Falloff", -1},
        {"Midtones", "Midtone Tint", G::kMidtoneTint},
        {"Midtones", "Midtone Offset", G::kMidtoneOffset},
        {"Midtones", "Midtone Falloff", -1},
        {"Midtones", "Midtone Centre Point", G::kMidtonePoint},
        {"Shadows", "Shadow Tint", G::kShadowTint},
        {"Shadows", "Shadow Offset", G::kShadowOffset},
        {"Shadows", "Shadow Falloff", -1},
};
const char* const kGradingNeutral = "0.5,0.5,0.5,0";

} // namespace

// ---------------------------------------------------------------- Local Contrast

FwdLocalContrastPostProcess::FwdLocalContrastPostProcess() : FwdBasePostProcessNode("Local Contrast", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Apply To Solid Geometry Only", "0", &m_solidGeometryOnly);
    AddActiveProperty();
    AddFloatProperty(kAttributes, "Brightness", "1", nullptr);
    AddFloatProperty(kAttributes, "Contrast", "1", nullptr);
    AddFloatProperty(kAttributes, "Local Area Size", "1", nullptr);
    AddShaderProperty();
}

FwdLocalContrastPostProcess::~FwdLocalContrastPostProcess() { BindSceneNode(nullptr); }

void FwdLocalContrastPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::LocalContrastPostProcessNode& node = OwnTarget(target, m_node);
    BindActive(node);
    BindEnvelope(kAttributes, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kAttributes, "Contrast", 0, &node.m_contrast);
    BindEnvelope(kAttributes, "Local Area Size", 0, &node.m_localAreaSize);
    HandOverShader(node);
    node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

// ---------------------------------------------------------------- Colour Grading

FwdColourGradingPostProcess::FwdColourGradingPostProcess() : FwdBasePostProcessNode("Colour Grading", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Apply To Solid Geometry Only", "0", &m_solidGeometryOnly);
    AddActiveProperty();
    for (const ColourGradingProperty& p : kGradingColours) {
        if (p.m_slot >= 0) AddFloatProperty(p.m_group, p.m_name, kGradingNeutral, m_grading[p.m_slot]);
        else AddFloatProperty(p.m_group, p.m_name, "2", nullptr);
    }
    AddShaderProperty();
}

FwdColourGradingPostProcess::~FwdColourGradingPostProcess() { BindSceneNode(nullptr); }

void FwdColourGradingPostProcess::Update(FXBase::UpdateContext& context)
{
    FwdBasePostProcessNode::Update(context);
    m_node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

void FwdColourGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourGradingNode& node = OwnTarget(target, m_node);
    BindActive(node);
    for (int32_t slot = 0; slot < G::kGradingValueCount; ++slot)
        for (int32_t c = 0; c < 4; ++c) node.m_grading[slot][c] = m_grading[slot][c];
    BindEnvelope("Shadows", "Shadow Falloff", 0, &node.m_shadowFalloff);
    BindEnvelope("Midtones", "Midtone Falloff", 0, &node.m_midtoneFalloff);
    BindEnvelope("Highlights", "Highlight Falloff", 0, &node.m_highlightFalloff);
    HandOverShader(node);
}

bool FwdColourGradingPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Apply To Solid Geometry Only", R::WIDGET_CHECKBOX, {}, {}},
            {"Global Tint", R::WIDGET_COLOUR, {}, {}},
            {"Global Offset", R::WIDGET_COLOUR, {}, {}},
            {"Highlight Tint", R::WIDGET_COLOUR, {}, {}},
            {"Highlight Offset", R::WIDGET_COLOUR, {}, {}},
            {"Midtone Tint", R::WIDGET_COLOUR, {}, {}},
            {"Midtone Offset", R::WIDGET_COLOUR, {}, {}},
            {"Midtone Centre Point", R::WIDGET_COLOUR, {}, {}},
            {"Shadow Tint", R::WIDGET_COLOUR, {}, {}},
            {"Shadow Offset", R::WIDGET_COLOUR, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- Apply Colour LUT

FwdColourLUTPostProcess::FwdColourLUTPostProcess() : FwdBasePostProcessNode("Apply Colour LUT", true, true)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Cube LUT", "0", &m_cubeLut);
    AddIntProperty(kAttributes, "LUT Working Colour Space", "0", &m_workingColourSpace);
    AddShaderProperty();
}

FwdColourLUTPostProcess::~FwdColourLUTPostProcess() { BindSceneNode(nullptr); }

void FwdColourLUTPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourLUTPostProcess& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    HandOverShader(node);
    const auto* resource = dynamic_cast<const FwdCubeLUTResource*>(m_cubeLut);
    node.m_lutFile = resource ? resource->GetTable() : nullptr;
    node.m_workingColourSpace = m_workingColourSpace;
}

bool FwdColourLUTPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Cube LUT", 0, {}, {FwdCubeLUTResource::kTypeId}},
            {"LUT Working Colour Space", R::WIDGET_DROPDOWN, {{0, "Gamma 2.2"}, {1, "Linear"}}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- Tint

FwdTintPostProcess::FwdTintPostProcess() : FwdBasePostProcessNode("Tint", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(4, "FwdTintPostProcess");
    AddActiveProperty();
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", nullptr);
    AddShaderProperty();
}

FwdTintPostProcess::~FwdTintPostProcess() { BindSceneNode(nullptr); }

void FwdTintPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TintPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    if (auto* colour = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, "Colour"))) {
        Scenegraph::Envelope* channels[4] = {&node.m_colourR, &node.m_colourG, &node.m_colourB, &node.m_colourA};
        for (int32_t c = 0; c < 4; ++c) FXBase::FillEnvelopeFromProperty(colour, c, channels[c]);
    }
    HandOverShader(node);
}

bool FwdTintPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- Recolour

FwdRecolourPostProcessNode::FwdRecolourPostProcessNode() : FwdBasePostProcessNode("Recolour", true, true)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Colour Image", "0", &m_colourImage);
    AddFloatProperty(kAttributes, "Input Scale", "1", nullptr);
    AddFloatProperty(kAttributes, "Input Offset", "0", nullptr);
}

FwdRecolourPostProcessNode::~FwdRecolourPostProcessNode() { BindSceneNode(nullptr); }

void FwdRecolourPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::RecolourPostProcessingNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Input Scale", 0, &node.m_inputScale);
    BindEnvelope(kAttributes, "Input Offset", 0, &node.m_inputOffset);
    node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
    node.m_changed = true;
}

bool FwdRecolourPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour Image", 0, {}, {kPostEffectImageResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- modifier shapes

FwdColourModifierPostProcess::FwdColourModifierPostProcess(const char* displayName, bool graphCategory)
    : FwdBaseModifier(displayName), m_typeName(displayName)
{
    if (graphCategory) SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    SetName(displayName);
}

void FwdColourModifierPostProcess::AddShaderProperty()
{
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
}

void FwdColourModifierPostProcess::HandOverShader(Fwd::BasePostProcessNode& node) const
{
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdColourModifierPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

// ---------------------------------------------------------------- Tone Map

FwdToneMapPostProcess::FwdToneMapPostProcess() : FwdColourModifierPostProcess("Tone Map", true)
{
    BindSceneNode(&m_node);
    AddShaderProperty();
    AddIntProperty(kAttributes, "Tone Map Mode", "6", &m_mode);
    AddFloatProperty(kAttributes, "Adaption Rate", "1", nullptr);
    AddFloatProperty(kAttributes, "Exposure", "0.01", nullptr);
    AddFloatProperty(kAttributes, "ISO (Sensitivity)", "100", nullptr);
    AddFloatProperty(kAttributes, "F/stop", "2.8", nullptr);
    AddFloatProperty(kAttributes, "Gamma", "2.2", nullptr);
}

FwdToneMapPostProcess::~FwdToneMapPostProcess() { BindSceneNode(nullptr); }

void FwdToneMapPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    Fwd::ToneMapPostProcess& node = FXBase::ApplyTargetOf<Fwd::ToneMapPostProcess>(target, m_node);
    BindEnvelope(kAttributes, "Adaption Rate", 0, &node.m_adaptionRate);
    BindEnvelope(kAttributes, "Exposure", 0, &node.m_exposure);
    BindEnvelope(kAttributes, "ISO (Sensitivity)", 0, &node.m_iso);
    BindEnvelope(kAttributes, "F/stop", 0, &node.m_fstop);
    BindEnvelope(kAttributes, "Gamma", 0, &node.m_gamma);
    node.m_mode = m_mode;
    HandOverShader(node);
}

bool FwdToneMapPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Tone Map Mode",
             R::WIDGET_DROPDOWN,
             {{0, "Direct (Pass Through Linear)"},
              {1, "Linear To Gamma"},
              {2, "Reinhard"},
              {3, "Filmic"},
              {4, "Max-White"},
              {5, "Linear-Camera"},
              {6, "AutoLinear-Camera"},
              {7, "Preserve Contrast"}},
             {}},
    };
    return AnswerFromTable(request, answers) || FwdColourModifierPostProcess::DescribeProperty(request);
}

// ---------------------------------------------------------------- Strobe

FwdStrobePostProcess::FwdStrobePostProcess() : FwdColourModifierPostProcess("Strobe", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Blend Amount", "1", nullptr);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_strobeMode);
    AddFloatProperty(kAttributes, "Active", "1", nullptr);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kAttributes, "Rate", "1", nullptr);
    AddIntProperty(kAttributes, "Time Mode", "0", &m_timeMode);
    AddShaderProperty();
}

FwdStrobePostProcess::~FwdStrobePostProcess() { BindSceneNode(nullptr); }

void FwdStrobePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    Fwd::StrobePostProcess& node = FXBase::ApplyTargetOf<Fwd::StrobePostProcess>(target, m_node);
    BindEnvelope(kAttributes, "Active", 0, &node.m_active);
    BindEnvelope(kAttributes, "Rate", 0, &node.m_rate);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    for (int32_t c = 0; c < 4; ++c) node.m_strobeColour[c] = m_colour[c];
    node.m_strobeMode = m_strobeMode;
    node.m_timeMode = m_timeMode;
    HandOverShader(node);
}

bool FwdStrobePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Blend Mode", R::WIDGET_DROPDOWN, {{0, "Constant Colour"}, {1, "Invert"}}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Time Mode", R::WIDGET_DROPDOWN, {{0, "Frames Per Strobe"}, {1, "Strobes Per Second"}}, {}},
    };
    return AnswerFromTable(request, answers) || FwdColourModifierPostProcess::DescribeProperty(request);
}

// ---------------------------------------------------------------- Combine Colour Grades

FwdCombineColourGradesPostProcess::FwdCombineColourGradesPostProcess()
    : FwdColourModifierPostProcess("Combine Colour Grades", false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Blend Amount", "1", nullptr);
    AddFloatProperty(kAttributes, "Max Range", "1", nullptr);
    AddIntProperty(kAttributes, "HDR", "0", &m_hdr);
    AddIntProperty(kAttributes, "Greyscale Input Only", "0", &m_greyscale);
    AddShaderProperty();
}

FwdCombineColourGradesPostProcess::~FwdCombineColourGradesPostProcess() { BindSceneNode(nullptr); }

void FwdCombineColourGradesPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    Fwd::CombineColourGradesPostProcess& node =
            FXBase::ApplyTargetOf<Fwd::CombineColourGradesPostProcess>(target, m_node);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kAttributes, "Max Range", 0, &node.m_maxRange);
    HandOverShader(node);
    node.m_hdr = m_hdr;
    node.m_greyscaleInputOnly = m_greyscale;
}

bool FwdCombineColourGradesPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"HDR", R::WIDGET_CHECKBOX, {}, {}},
            {"Greyscale Input Only", R::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdColourModifierPostProcess::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
