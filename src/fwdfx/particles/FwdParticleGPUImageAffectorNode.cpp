/*
 * Supplies the property table of the image affector and, on apply, gives the run-time node its
 * picture or movie. Most rows write straight to run-time members; the image and the thickness
 * switch are kept in the document object, because they reach the node together through one setter
 * call. Which setter is used depends on MovieOf, which the affector borrows from the image emitter
 * so that both accept the same movie kinds.
 */
#include "fwdfx/particles/FwdParticleGPUImageAffectorNode.h"

#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kImageBlending = "Blending";
// Matches the "Mode" row, whose default of "1" makes a new affector attract.
constexpr FXBase::PropertyChoice kImageModes[] = {{0, "Repel"}, {1, "Attract"}, {2, "Collision"}, {3, "Displace"}};
constexpr FXBase::PropertyChoice kImageSearchModes[] = {{0, "Pixels"}, {1, "Closest"}};
constexpr FXBase::PropertyChoice kPixelCullModes[] = {{0, "Alpha Channel"}, {1, "Luminance"}};
constexpr FXBase::PropertyChoice kImageBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};

} // namespace

// Returns a reference to a function-local static, so the table is built once, on the first call,
// and later calls share it. The array size is part of the return type.
const FwdParticleGPUImageAffectorNode::Row (&FwdParticleGPUImageAffectorNode::Rows())[kRowCount]
{
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    const char* const* movies = FwdParticleGPUImageEmitterNode::kMovieResourceTypes;
    // The picture type comes first, then the four movie kinds, then a null that ends the list. It
    // is static so that it lives as long as the static rows built from it.
    static const char* const kImageTypes[] = {
            kPostEffectImageResourceType, movies[0], movies[1], movies[2], movies[3], nullptr};
    static const Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&V::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Flip Image", "0"}.Copies(&N::m_flip).Widget(kCheckBox),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_spreadAngle).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_radius),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_innerRadius),
            Row{kAttributes, "Mode", "1"}.Copies(&N::m_velocityMode).NumberedChoices(kImageModes),
            Row{kAttributes, "Image Search Mode", "0"}.Copies(&N::m_imageSearchMode).NumberedChoices(kImageSearchModes),
            LifeEffectRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_randomness),
            Row{kAttributes, "Use Thickness", "0"}
                    .Keeps(&V::m_useThickness)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_thickness),
            Row{kAttributes, "Pixel Cull/Thickness Mode", "0"}
                    .Copies(&N::m_pixelCullMode)
                    .NumberedChoices(kPixelCullModes),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_alphaThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_imageColourAdaption),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_aviFps).Named("Avi FPS"),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_timeOffset),
            Row::Of(kAttributes, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_luminanceOffsetScale),
            ShaderRow<Row>(),
            Row{kImageBlending, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kImageBlendModes),
            Row::Of(kImageBlending, Fwd::kParticleGPUImageAffectorNodeParameters, &N::m_blendWeight),
    };
    // Adding or removing a row also means changing kRowCount in the header; with 21 rows here, any
    // other count stops the build.
    static_assert(std::size(kRows) == kRowCount);
    return kRows;
}

void FwdParticleGPUImageAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // Later writes go to the node that ApplyAffector returns, which need not be m_node.
    N& node = ApplyAffector(target);
    // A movie resource gives its frames, a picture its texture; anything
    // else leaves the affector without an image.
    if (Core::Video* movie = FwdParticleGPUImageEmitterNode::MovieOf(m_image))
        node.SetVideoSource(movie, m_useThickness != 0);
    else node.SetImageTexture(PostEffectImageTexture(m_image), m_useThickness != 0);
}

} // namespace Tessarine::FwdFX
