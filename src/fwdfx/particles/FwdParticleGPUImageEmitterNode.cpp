/*
 * Defines the image emitter's leading property rows, decides whether a resource is a movie, and
 * moves the kept values into the run-time emitter. Switches, modes and the image are written on
 * apply, while the emission area is copied on every update. MovieOf and the movie kinds are also
 * used by the image affector, so a change to them affects both nodes.
 */
#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/video/VideoResource.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

// Both row tables read entries 0 to 3 by index, so a new kind needs an added entry there as well
// as here.
const char* const FwdParticleGPUImageEmitterNode::kMovieResourceTypes[4] = {
    "0C886B51-8FAF-4820-B536-A50F6966CD31", "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
    "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD", VideoResource::kTypeId};

Core::Video* FwdParticleGPUImageEmitterNode::MovieOf(FXBase::Resource* resource)
{
    if (!resource) return nullptr;
    // Held as a std::string so that the comparison below tests the text and not the pointers.
    const std::string type = resource->GetTypeId();
    for (const char* kind : kMovieResourceTypes)
        if (type == kind) {
            // A matching type id alone is not enough: a resource of another class gives null here,
            // without trying the remaining kinds.
            auto* video = dynamic_cast<VideoResource*>(resource);
            return video ? video->GetPlayableVideo() : nullptr;
        }
    return nullptr;
}

const FwdParticleGPUImageEmitterNode::Row (&FwdParticleGPUImageEmitterNode::LeadRows())[kLeadRowCount]
{
    constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const char* const kImageTypes[] = {kPostEffectImageResourceType, kMovieResourceTypes[0],
                                              kMovieResourceTypes[1],       kMovieResourceTypes[2],
                                              kMovieResourceTypes[3],       nullptr};
    static const Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&V::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Flip Image", "1"}.Keeps(&V::m_flipImage).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &E::m_luminanceOffsetScale),
            Row{kAttributes, "Use Thickness", "0"}
                    .Keeps(&V::m_useThickness)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, kOwn, &E::m_thickness),
            Row{kAttributes, "Pixel Cull/Thickness Mode", "0"}
                    .Keeps(&V::m_pixelCullMode)
                    .NumberedChoices(kEmitterPixelCullModes),
            Row::Of(kAttributes, kOwn, &E::m_alphaThreshold),
            Row::Of(kAttributes, kOwn, &E::m_imageColourAdaption),
            Row{kAttributes, "Particles Use Image Alpha", "1"}.Keeps(&V::m_useImageAlpha).Widget(kCheck),
            Row{kAttributes, "Use Kinect Depths", "0"}.Keeps(&V::m_useKinectDepths).Widget(kCheck),
            Row{kAttributes, "Limit Emissions Per Pixel", "0"}.Keeps(&V::m_limitEmissionsPerPixel).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &E::m_maxEmissionsPerPixel),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&V::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&V::m_emissionAreaMax),
            Row::Of(kAttributes, kOwn, &E::m_initialVelocity),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
    };
    // The 16 rows must agree with kLeadRowCount, which also fixes the size in the return type.
    static_assert(std::size(kRows) == kLeadRowCount);
    return kRows;
}

void FwdParticleGPUImageEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    // Negative values are raised to 0 before the cast; -1 would otherwise become 4294967295. There
    // is no upper limit here.
    node.m_colourSelectionMode = uint32_t(std::max(m_colourSelectionMode, 0));
    // When MovieOf gives null, for a picture, an empty resource or a movie with nothing playable,
    // the image branch runs instead.
    if (Core::Video* movie = MovieOf(m_image)) node.SetMovie(movie, m_useThickness != 0);
    else node.SetImage(PostEffectImageTexture(m_image), m_useThickness != 0);
    node.m_pixelCullMode = uint32_t(std::max(m_pixelCullMode, 0));
    node.m_useThickness = m_useThickness != 0 ? 1 : 0;
    node.m_flipImage = m_flipImage != 0 ? 1 : 0;
    node.m_limitEmissionsPerPixel = m_limitEmissionsPerPixel != 0 ? 1 : 0;
    node.m_useImageAlpha = m_useImageAlpha != 0 ? 1 : 0;
    node.m_useKinectDepths = m_useKinectDepths != 0 ? 1 : 0;
}

void FwdParticleGPUImageEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Only the first two of the four floats are used, so the defaults copy as 0,0 and 1,1. The
    // copy goes to the embedded m_node.
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
