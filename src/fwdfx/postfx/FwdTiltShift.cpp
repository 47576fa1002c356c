/*
 * Declares the tilt-shift effect's document properties and supplies its run-time node. Mode and
 * the blur, sprite size and threshold settings are tied by their rows to members of the node. The
 * shader and the sprite texture are kept here as resources, so ApplyProperties passes them on
 * after the base step.
 */
#include "fwdfx/postfx/FwdTiltShift.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kTiltShiftAttributes = "Attributes";
constexpr const char* kSpriteTextureTypes[] = {kPostEffectImageResourceType, nullptr};
// The number goes into the node's m_mode. The row's default of "1" therefore starts a new effect
// in "Sprites", not in the first entry.
constexpr FXBase::PropertyChoice kModes[] = {{0, "Blur"}, {1, "Sprites"}, {2, "Show Gradient Only"}};

} // namespace

FwdTiltShift::FwdTiltShift() : FwdBasePostProcessNode("Tilt Shift", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::TiltShiftPostProcess;
    using T = FwdTiltShift;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kTiltShiftAttributes, "Mode", "1"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row::Of(kTiltShiftAttributes, Fwd::kTiltShiftPostProcessParameters, &N::m_blurSize).Default("0.05"),
            Row::Of(kTiltShiftAttributes, Fwd::kTiltShiftPostProcessParameters, &N::m_maxSpriteSize).Default("0.1"),
            Row::Of(kTiltShiftAttributes, Fwd::kTiltShiftPostProcessParameters, &N::m_colourDifferenceThreshold)
                    .Default("0.05"),
            Row{kTiltShiftAttributes, "Sprite Texture", "0"}.Keeps(&T::m_spriteTexture).Accepts(kSpriteTextureTypes),
            Row{kTiltShiftAttributes, "Apply To Opaque Objects Only", "0"}
                    .Kind(FXBase::kRowInt)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{kTiltShiftAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    // "Shader" is the last row of the table, so the constructor makes no separate
    // AddShaderProperty call.
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTiltShift::~FwdTiltShift() { BindSceneNode(nullptr); }

void FwdTiltShift::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TiltShiftPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // Both sides use the name m_spriteTexture, but here it is the kept resource and in the node it
    // is the texture resolved from it.
    node.m_spriteTexture = PostEffectImageTexture(m_spriteTexture);
    node.m_solidGeometryOnly = false;
}

} // namespace Tessarine::FwdFX
