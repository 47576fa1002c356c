#include "fwdfx/particles/FwdParticleGPUImageAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kImageAttributes = "Attributes";
const char* const kImageBlending = "Blending";

const std::vector<PropertyAnswer>& ImageAffectorAnswers()
{
    using Request = FXBase::PropertyRequest;
    const char* const* movies = FwdParticleGPUImageEmitterNode::kMovieResourceTypes;
    static const std::vector<PropertyAnswer> answers = {
        {"Image", 0, {}, {kPostEffectImageResourceType, movies[0], movies[1], movies[2], movies[3]}},
        {"Flip Image", Request::WIDGET_CHECKBOX, {}, {}},
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Repel"}, {1, "Attract"}, {2, "Collision"}, {3, "Displace"}}, {}},
        {"Image Search Mode", Request::WIDGET_DROPDOWN, {{0, "Pixels"}, {1, "Closest"}}, {}},
        {"Use Thickness", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Pixel Cull/Thickness Mode", Request::WIDGET_DROPDOWN, {{0, "Alpha Channel"}, {1, "Luminance"}}, {}},
        {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Add"}, {1, "Blend"}, {2, "Max"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUImageAffectorNode::FwdParticleGPUImageAffectorNode() : FwdBaseNode("Image Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kImageAttributes, "Image", "0", &m_image);
    AddIntProperty(kImageAttributes, "Flip Image", "0", &m_flipImage);
    AddFloatProperty(kImageAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kImageAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kImageAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kImageAttributes, "Inner Radius", "0", &m_innerRadius);
    AddIntProperty(kImageAttributes, "Mode", "1", &m_mode);
    AddIntProperty(kImageAttributes, "Image Search Mode", "0", &m_imageSearchMode);
    m_settings.AddLifeEffectProperty(*this);
    AddFloatProperty(kImageAttributes, "Randomness", "0", &m_randomness);
    AddIntProperty(kImageAttributes, "Use Thickness", "0", &m_useThickness);
    AddFloatProperty(kImageAttributes, "Thickness", "1", &m_thickness);
    AddIntProperty(kImageAttributes, "Pixel Cull/Thickness Mode", "0", &m_pixelCullMode);
    AddFloatProperty(kImageAttributes, "Alpha Threshold", "0", &m_alphaThreshold);
    AddFloatProperty(kImageAttributes, "Image Colour Adaption", "0", &m_imageColourAdaption);
    AddFloatProperty(kImageAttributes, "Avi FPS", "25", &m_aviFps);
    AddFloatProperty(kImageAttributes, "Time Offset", "0", &m_timeOffset);
    AddFloatProperty(kImageAttributes, "Luminance Offset Scale", "0", &m_luminanceOffsetScale);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kImageBlending, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kImageBlending, "Blend Weight", "1", &m_blendWeight);
}

FwdParticleGPUImageAffectorNode::~FwdParticleGPUImageAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUImageAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUImageAffectorNode& node =
        FXBase::ApplyTargetOf<Fwd::ParticleGPUImageAffectorNode>(target, m_node);
    const struct {
        const char* m_group;
        const char* m_property;
        Scenegraph::Envelope Fwd::ParticleGPUImageAffectorNode::*m_envelope;
    } bindings[] = {
        {kImageAttributes, "Velocity Scale", &Fwd::ParticleGPUImageAffectorNode::m_velocityAmount},
        {kImageAttributes, "Spread Angle", &Fwd::ParticleGPUImageAffectorNode::m_spreadAngle},
        {kImageAttributes, "Radius", &Fwd::ParticleGPUImageAffectorNode::m_radius},
        {kImageAttributes, "Inner Radius", &Fwd::ParticleGPUImageAffectorNode::m_innerRadius},
        {kImageAttributes, "Randomness", &Fwd::ParticleGPUImageAffectorNode::m_randomness},
        {kImageBlending, "Blend Weight", &Fwd::ParticleGPUImageAffectorNode::m_blendWeight},
        {kImageAttributes, "Image Colour Adaption", &Fwd::ParticleGPUImageAffectorNode::m_imageColourAdaption},
        {kImageAttributes, "Avi FPS", &Fwd::ParticleGPUImageAffectorNode::m_aviFps},
        {kImageAttributes, "Time Offset", &Fwd::ParticleGPUImageAffectorNode::m_timeOffset},
        {kImageAttributes, "Alpha Threshold", &Fwd::ParticleGPUImageAffectorNode::m_alphaThreshold},
        {kImageAttributes, "Luminance Offset Scale", &Fwd::ParticleGPUImageAffectorNode::m_luminanceOffsetScale},
        {kImageAttributes, "Thickness", &Fwd::ParticleGPUImageAffectorNode::m_thickness},
    };
    for (const auto& b : bindings) BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    node.m_velocityMode = m_mode;
    node.m_imageSearchMode = m_imageSearchMode;
    node.m_blendMode = m_blendMode;
    // A movie resource gives its frames, a picture its texture; anything
    // else leaves the affector without an image.
    if (Core::Video* movie = FwdParticleGPUImageEmitterNode::MovieOf(m_image))
        node.SetVideoSource(movie, m_useThickness != 0);
    else
        node.SetImageTexture(PostEffectImageTexture(m_image), m_useThickness != 0);
    node.m_currentShader = m_settings.GetShader();
    node.m_pixelCullMode = m_pixelCullMode;
    node.m_flip = m_flipImage;
}

bool FwdParticleGPUImageAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ImageAffectorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
