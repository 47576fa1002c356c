/*
 * Builds the colour correction properties and keeps a run-time node supplied with them. Most rows
 * drive envelopes directly, while the solid-geometry switch is kept in this object and copied by
 * hand. Update copies it into the embedded node; ApplyProperties copies it into the given target
 * and also binds "Active" and hands over the shader there. The constructor adds the properties in
 * stages, and the slider limits come after the envelope rows because they look those properties up
 * by name.
 */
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
// Serves both as the group of the first nine rows and as the filter that picks the rows given a
// slider limit in the constructor.
constexpr const char* kLevels = "Levels";
constexpr const char* kColours = "Colours";
constexpr const char* kHilights = "Colours - Hilights";
constexpr const char* kMidtones = "Colours - Midtones";
constexpr const char* kShadows = "Colours - Shadows";
// Must match the name of the m_hue row exactly. If the two differ, that slider gets the general
// limit of 2 and not 6.
constexpr const char* kHue = "Hue";

// Group, property name, default text, and the run-time envelope it drives.

using ColourCorrectionN = Fwd::ColourCorrectionNode;
// Only the three overall channel rows set their name here with Named; the other rows give none and
// rely on the parameter table. The constructor walks this same array again for the slider limits,
// so a row added under kLevels gets a limit of 2 without further code.
const FXBase::PropertyRow<ColourCorrectionN> kBindings[] = {
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_inBlack),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_inWhite),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_outBlack),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_outWhite),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_gamma),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_brightness),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_contrast),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_saturation),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kLevels, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_hue),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kColours, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_redAll)
                .Named("Red"),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kColours, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_greenAll)
                .Named("Green"),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kColours, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_blueAll)
                .Named("Blue"),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kHilights, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_redHi),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kHilights, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_greenHi),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kHilights, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_blueHi),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kMidtones, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_redMid),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kMidtones, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_greenMid),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kMidtones, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_blueMid),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kShadows, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_redLow),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kShadows, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_greenLow),
        FXBase::PropertyRow<ColourCorrectionN>::Of(kShadows, Fwd::kColourCorrectionNodeParameters,
                                                   &ColourCorrectionN::m_blueLow),
};

} // namespace

FwdColourCorrectionPostProcess::FwdColourCorrectionPostProcess()
    : FwdBasePostProcessNode("Colour Correction", true, true)
{
    // The base is constructed before m_node, so the binding waits for the constructor's body. The
    // row for m_solidGeometryOnly is also declared in here because that member is private and its
    // address can't be named at namespace scope.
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
    // Adds the property that BindActive connects in ApplyProperties; the two calls belong
    // together.
    AddActiveProperty();
    // These properties must exist before the loop below, which finds them by group and name. For
    // example, the "Hue" row is found under kLevels and gets 6, "Gamma" would get 2, and the "Red"
    // row, whose group is kColours, fails the group test and sets nothing. A property that isn't a
    // PropertyNumber is passed over, since the cast gives null.
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    // Slider hints only: the values are not clamped.
    for (const FXBase::PropertyRow<ColourCorrectionN>& b : kBindings)
        if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kLevels, b.m_name));
            number && b.m_group == kLevels)
            number->SetMaxValue(std::string(b.m_name) == kHue ? 6.0f : 2.0f);
    AddShaderProperty();
}

// Takes the node's address back from the base, whose own destructor runs after m_node is gone.
FwdColourCorrectionPostProcess::~FwdColourCorrectionPostProcess() { BindSceneNode(nullptr); }

void FwdColourCorrectionPostProcess::Update(FXBase::UpdateContext& context)
{
    FwdBasePostProcessNode::Update(context);
    // Follows the base update, so this is the last write to the flag in the step. Any non-zero
    // value counts as on.
    m_node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

void FwdColourCorrectionPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The base applies first; the flag, "Active" and the shader are then set on the node chosen
    // below, which need not be m_node.
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourCorrectionNode& node = OwnTarget(target, m_node);
    // The target may be an instance's own copy, which no update reaches.
    node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
    // Binds to this particular node, so each target an apply is made for gets its own binding.
    BindActive(node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
