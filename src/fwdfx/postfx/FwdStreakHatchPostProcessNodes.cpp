/*
 * Sets up the cross-hatch and halftone effects on the document side and feeds their run-time
 * nodes. The constructors fix the order in which properties are added, with "Active" at a
 * different place in each type. On apply, both run the base step, bind "Active", resolve their
 * image resource to a texture and hand over the shader. Halftone also carries two colours across,
 * since its rows keep them in this class.
 */
#include "fwdfx/postfx/FwdStreakHatchPostProcessNodes.h"

#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using S = Fwd::StreaksPostProcessNode;
using H = Fwd::CrossHatchPostProcess;
using StreakHatchT = Fwd::HalftonePostProcess;

constexpr const char* kStreakHatchAttributes = "Attributes";
constexpr const char* kIntensity = "Intensity";
// The list has no count beside it; the null entry marks its end, so a further type goes in front
// of it.
constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};


} FwdCrossHatchPostProcess::FwdCrossHatchPostProcess() : FwdBasePostProcessNode("Cross Hatch", true, true)
{
    BindSceneNode(&m_node);
    // Called ahead of AddPropertyRows so that "Active" is the first property this constructor
    // adds; the shader property is the last.
    AddActiveProperty();
    using Row = FXBase::PropertyRow<H, FwdCrossHatchPostProcess>;
    static const Row kRows[] = {
            Row{kStreakHatchAttributes, "Hatch Texture", "0"}
                    .Keeps(&FwdCrossHatchPostProcess::m_hatchResource)
                    .Accepts(kImageTypes),
            Row::Of(kStreakHatchAttributes, Fwd::kCrossHatchParameters, &H::m_intensity),
            Row::Of(kStreakHatchAttributes, Fwd::kCrossHatchParameters, &H::m_amount),
            Row::Of(kStreakHatchAttributes, Fwd::kCrossHatchParameters, &H::m_hatchTextureScale),
            Row::Of(kStreakHatchAttributes, Fwd::kCrossHatchParameters, &H::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddShaderProperty();
}

FwdCrossHatchPostProcess::~FwdCrossHatchPostProcess() { BindSceneNode(nullptr); }

void FwdCrossHatchPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CrossHatchPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    // The node takes a texture, not a resource, so the kept resource is resolved again at each
    // apply, and a newly picked image gets through. m_hatchResource is null until one is set.
    node.SetHatchTexture(PostEffectImageTexture(m_hatchResource));
    HandOverShader(node);
}

FwdHalftonePostProcess::FwdHalftonePostProcess() : FwdBasePostProcessNode("Halftone", true, true)
{
    BindSceneNode(&m_node);
    using Own = FwdHalftonePostProcess;
    using Row = FXBase::PropertyRow<StreakHatchT, Own>;
    // The colours come before the shared "Active", the rest after it.
    static const Row kColourRows[] = {
            Row{kStreakHatchAttributes, "Tint Colour", "1,1,1,1"}.Keeps(&Own::m_tintColour).Widget(R::WIDGET_COLOUR),
            Row{kStreakHatchAttributes, "Background Colour", "0,0,0,0"}.Keeps(&Own::m_backgroundColour).Widget(R::WIDGET_COLOUR),
    };
    static const Row kRows[] = {
            Row::Of(kStreakHatchAttributes, Fwd::kHalftoneParameters, &StreakHatchT::m_maxPointSize),
            Row::Of(kStreakHatchAttributes, Fwd::kHalftoneParameters, &StreakHatchT::m_pointScale),
            Row::Of(kStreakHatchAttributes, Fwd::kHalftoneParameters, &StreakHatchT::m_rotationRandomness),
            Row{kStreakHatchAttributes, "Invert Colour", "0"}
                    .Copies(&StreakHatchT::m_invertColour)
                    .Widget(R::WIDGET_CHECKBOX),
            Row{kStreakHatchAttributes, "Greyscale", "0"}.Copies(&StreakHatchT::m_greyscale).Widget(R::WIDGET_CHECKBOX),
            Row{kStreakHatchAttributes, "Halftone Texture", "0"}.Keeps(&Own::m_halftoneResource).Accepts(kImageTypes),
    };
    // The rows are split into two tables because "Active" has to fall between them. The calls give
    // "Tint Colour", "Background Colour", "Active", the rows of the second table and finally the
    // shader property; merging the tables would move "Active".
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddShaderProperty();
}

FwdHalftonePostProcess::~FwdHalftonePostProcess() { BindSceneNode(nullptr); }

void FwdHalftonePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::HalftonePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.m_halftoneTexture = PostEffectImageTexture(m_halftoneResource);
    // Built-in arrays can't be assigned whole, so the four channels are copied one by one. The
    // members start at the same values as the row defaults, 1,1,1,1 and 0,0,0,0.
    for (int32_t k = 0; k < 4; ++k) {
        node.m_tintColour[k] = m_tintColour[k];
        node.m_backgroundColour[k] = m_backgroundColour[k];
    }
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
