#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using ColourCorrectionR = FXBase::PropertyRequest;

constexpr const char* kColourCorrectionAttributes = "Attributes";
constexpr const char* kLevels = "Levels";
constexpr const char* kColours = "Colours";
constexpr const char* kHilights = "Colours - Hilights";
constexpr const char* kMidtones = "Colours - Midtones";
constexpr const char* kShadows = "Colours - Shadows";
constexpr const char* kHue = "Hue";

// Group, property name, default text, and the run-time envelope it drives.

using ColourCorrectionN = Fwd::ColourCorrectionNode;
const FXBase::PropertyRow<ColourCorrectionN> kBindings[] = {
        {kLevels, "In Black", "0", &ColourCorrectionN::m_inBlack},
        {kLevels, "In White", "1", &ColourCorrectionN::m_inWhite},
        {kLevels, "Out Black", "0", &ColourCorrectionN::m_outBlack},
        {kLevels, "Out White", "1", &ColourCorrectionN::m_outWhite},
        {kLevels, "Gamma", "1", &ColourCorrectionN::m_gamma},
        {kLevels, "Brightness", "1", &ColourCorrectionN::m_brightness},
        {kLevels, "Contrast", "1", &ColourCorrectionN::m_contrast},
        {kLevels, "Saturation", "1", &ColourCorrectionN::m_saturation},
        {kLevels, kHue, "0", &ColourCorrectionN::m_hue},
        {kColours, "Red", "1", &ColourCorrectionN::m_redAll},
        {kColours, "Green", "1", &ColourCorrectionN::m_greenAll},
        {kColours, "Blue", "1", &ColourCorrectionN::m_blueAll},
        {kHilights, "Red Hi", "1", &ColourCorrectionN::m_redHi},
        {kHilights, "Green Hi", "1", &ColourCorrectionN::m_greenHi},
        {kHilights, "Blue Hi", "1", &ColourCorrectionN::m_blueHi},
        {kMidtones, "Red Mid", "0.5", &ColourCorrectionN::m_redMid},
        {kMidtones, "Green Mid", "0.5", &ColourCorrectionN::m_greenMid},
        {kMidtones, "Blue Mid", "0.5", &ColourCorrectionN::m_blueMid},
        {kShadows, "Red Low", "0", &ColourCorrectionN::m_redLow},
        {kShadows, "Green Low", "0", &ColourCorrectionN::m_greenLow},
        {kShadows, "Blue Low", "0", &ColourCorrectionN::m_blueLow},
};

} // namespace

FwdColourCorrectionPostProcess::FwdColourCorrectionPostProcess()
    : FwdBasePostProcessNode("Colour Correction", true, true)
{
    BindSceneNode(&m_node);
    using Row = FXBase::PropertyRow<ColourCorrectionN, FwdColourCorrectionPostProcess>;
    // Copied into the embedded node on each update and into every node the
    // properties go to, before the shared "Active".
    static const Row kSolidRows[] = {
            Row{kColourCorrectionAttributes, "Apply To Solid Geometry Only", "0"}
                    .Keeps(&FwdColourCorrectionPostProcess::m_solidGeometryOnly)
                    .Widget(ColourCorrectionR::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kSolidRows, m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    // Slider hints only: the values are not clamped.
    for (const FXBase::PropertyRow<ColourCorrectionN>& b : kBindings)
        if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kLevels, b.m_name));
            number && b.m_group == kLevels)
            number->SetMaxValue(std::string(b.m_name) == kHue ? 6.0f : 2.0f);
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
    // The target may be an instance's own copy, which no update reaches.
    node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
    BindActive(node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
