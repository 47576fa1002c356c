/*
 * Covers the dot-matrix and pixellate effects, from their properties to the values their run-time
 * nodes receive. Applying either one also checks "Resolution" and records a value the effect will
 * not use as given. Both answer requests for the enabled state of settings that depend on another
 * property, and leave every other request to the base class. Dot Matrix registers its rows in its
 * constructor, while Pixellate's are declared in its class and applied through PostFxTypeOf.
 */
#include "fwdfx/postfx/FwdStylisePostProcessNodes.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <initializer_list>

namespace Tessarine::FwdFX {

namespace {

using StyliseR = FXBase::PropertyRequest;

constexpr const char* kStyliseAttributes = "Attributes";
constexpr const char* kTileSheet = "Tile Sheet";
constexpr const char* kResolution = "Resolution";
constexpr const char* kStyliseMode = "Mode";
constexpr const char* kUseTileSheet = "Use Tile Sheet";
constexpr const char* kColourQuantisation = "Colour Quantisation";
constexpr const char* kQuantisationSteps = "Colour Quantisation Steps";
constexpr const char* kTilesAcross = "Num Tiles X";
constexpr const char* kTilesDown = "Num Tiles Y";
constexpr const char* kTileLayout = "Tile Layout";

constexpr PropertyChoice kDotMatrixModes[] = {{0, "Flat"}, {1, "Colour"}, {2, "Scale"}, {3, "Colour and Scale"}};
constexpr PropertyChoice kTileLayouts[] = {{0, "Random"}, {1, "By Colour"}, {2, "Like Sheet"}};

// A resolution that is negative, past what the effects take or not a
// number is recorded (they hold it there). From 0 up to 1 it counts as one
// cell down the frame, as it always has, without a record.
void RecordStyliseResolution(const FXBase::Node& node, const FXBase::Property* property)
{
    // The cast gives null both for a property that was not found and for one that isn't a number;
    // either way there is nothing to record.
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
    if (!number) return;
    const double value = number->GetChannelValue(0);
    // NaN is replaced before the clamp because std::clamp would hand it back, and the integer
    // conversion below would then be undefined.
    const double used = std::isnan(value) ? 1.0 : std::clamp(value, 1.0, double(Fwd::kMaxStyliseResolution));
    // A value of -3 gives 1 and is recorded; 0.5 also gives 1 but is let through by the second
    // test. NaN differs from everything and fails the range test, so it is recorded too. The
    // property itself is not altered.
    if (used != value && !(value >= 0.0 && value < 1.0))
        RecordSizeClamp(node, kResolution, value,
                        "is outside 1.." + std::to_string(int32_t(Fwd::kMaxStyliseResolution)),
                        std::to_string(int32_t(used)));
}

// Whether the request asks for the enabled state of a property named in
// the list; `enabled` is then what the switch says.
bool AnswerStyliseEnabled(StyliseR& request, std::initializer_list<const char*> names, bool enabled)
{
    // Returning false leaves the request untouched, so callers can chain the base class's answer
    // with ||. Returning true ends that chain, and the base is not asked.
    if (request.m_code != StyliseR::REQUEST_ENABLED || !request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const char* n : names) {
        if (name == n) {
            request.m_enabled = enabled;
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- Dot Matrix

FwdDotMatrixPostProcess::FwdDotMatrixPostProcess() : FwdBasePostProcessNode("Dot Matrix", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    using N = Fwd::DotMatrixPostProcess;
    using T = FwdDotMatrixPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row::Of(kStyliseAttributes, Fwd::kDotMatrixParameters, &N::m_resolution),
            Row{kStyliseAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kStyliseAttributes, "Tile Image", "0"}.Keeps(&T::m_tileImage),
            Row{kStyliseAttributes, kStyliseMode, "1"}.Copies(&N::m_mode).NumberedChoices(kDotMatrixModes),
            Row{kTileSheet, kUseTileSheet, "0"}.Keeps(&T::m_useTileSheet).Widget(StyliseR::WIDGET_CHECKBOX),
            Row{kTileSheet, kTilesAcross, "1"}.Keeps(&T::m_tilesAcross),
            Row{kTileSheet, kTilesDown, "1"}.Keeps(&T::m_tilesDown),
            Row{kTileSheet, kTileLayout, "0"}.Keeps(&T::m_tileLayout).NumberedChoices(kTileLayouts),
    };
    // No AddShaderProperty call follows, because the table already holds a "Shader" row that keeps
    // its resource in the inherited m_shaderResource.
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdDotMatrixPostProcess::~FwdDotMatrixPostProcess() { BindSceneNode(nullptr); }

void FwdDotMatrixPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DotMatrixPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    RecordStyliseResolution(*this, FindProperty(kStyliseAttributes, kResolution));
    node.SetTileTexture(PostEffectImageTexture(m_tileImage));
    // The switch is passed on at every apply, even when it is 0; otherwise the node would not
    // learn that the sheet was turned off.
    node.m_tileSheet = m_useTileSheet;
    // While the sheet is off the run-time node keeps the layout it last had.
    if (m_useTileSheet != 0) {
        node.m_tilesAcross = m_tilesAcross;
        node.m_tilesDown = m_tilesDown;
        node.m_tileLayout = m_tileLayout;
    }
    HandOverShader(node);
}

bool FwdDotMatrixPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The switch is read from the property, not from m_useTileSheet. If the property can't be
    // found, the three sheet settings are reported as disabled.
    const auto* sheet = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kTileSheet, kUseTileSheet));
    return AnswerStyliseEnabled(request, {kTilesAcross, kTilesDown, kTileLayout},
                                sheet && sheet->GetChannelValue(0) != 0.0f) ||
           FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- Pixellate

void FwdPixellatePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    PostFxTypeOf::ApplyProperties(target);
    RecordStyliseResolution(*this, FindProperty(kStyliseAttributes, kResolution));
}

bool FwdPixellatePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The lookup goes by group and name, so both constants must match the text of the row in the
    // class. A mismatch would give null and leave the steps disabled. Modes 1 and 2 enable them, 0
    // does not.
    const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kStyliseAttributes,
                                                                                kColourQuantisation));
    return AnswerStyliseEnabled(request, {kQuantisationSteps}, mode && mode->GetChannelValue(0) != 0.0f) ||
           FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
