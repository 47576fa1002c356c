#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kLevels = "Levels";
const char* const kColours = "Colours";
const char* const kHilights = "Colours - Hilights";
const char* const kMidtones = "Colours - Midtones";
const char* const kShadows = "Colours - Shadows";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Apply To Solid Geometry Only", R::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return table;
}

// Group, property name, default text, and the run-time envelope it drives.

using N = Fwd::ColourCorrectionNode;
const FXBase::PropertyRow<N> kBindings[] = {
        {kLevels, "In Black", "0", &N::m_inBlack},
        {kLevels, "In White", "1", &N::m_inWhite},
        {kLevels, "Out Black", "0", &N::m_outBlack},
        {kLevels, "Out White", "1", &N::m_outWhite},
        {kLevels, "Gamma", "1", &N::m_gamma},
        {kLevels, "Brightness", "1", &N::m_brightness},
        {kLevels, "Contrast", "1", &N::m_contrast},
        {kLevels, "Saturation", "1", &N::m_saturation},
        {kLevels, "Hue", "0", &N::m_hue},
        {kColours, "Red", "1", &N::m_redAll},
        {kColours, "Green", "1", &N::m_greenAll},
        {kColours, "Blue", "1", &N::m_blueAll},
        {kHilights, "Red Hi", "1", &N::m_redHi},
        {kHilights, "Green Hi", "1", &N::m_greenHi},
        {kHilights, "Blue Hi", "1", &N::m_blueHi},
        {kMidtones, "Red Mid", "0.5", &N::m_redMid},
        {kMidtones, "Green Mid", "0.5", &N::m_greenMid},
        {kMidtones, "Blue Mid", "0.5", &N::m_blueMid},
        {kShadows, "Red Low", "0", &N::m_redLow},
        {kShadows, "Green Low", "0", &N::m_greenLow},
        {kShadows, "Blue Low", "0", &N::m_blueLow},
};

} // namespace

FwdColourCorrectionPostProcess::FwdColourCorrectionPostProcess()
    : FwdBasePostProcessNode("Colour Correction", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Apply To Solid Geometry Only", "0", &m_solidGeometryOnly);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    // Slider hints only: the values are not clamped.
    for (const FXBase::PropertyRow<N>& b : kBindings)
        if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kLevels, b.m_name));
            number && b.m_group == kLevels)
            number->SetMaxValue(std::string(b.m_name) == "Hue" ? 6.0f : 2.0f);
    AddShaderProperty();
}

FwdColourCorrectionPostProcess::~FwdColourCorrectionPostProcess() { BindSceneNode(nullptr); }

void FwdColourCorrectionPostProcess::Update(FXBase::UpdateContext& context)
{
    FwdBasePostProcessNode::Update(context);
    m_node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

void FwdColourCorrectionPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourCorrectionNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

bool FwdColourCorrectionPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
