#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

bool RenderNodeListed(const std::vector<const char*>& names, const std::string& name)
{
    for (const char* listed : names)
        if (name == listed) return true;
    return false;
}

} // namespace

FwdParticleGPURenderNodeBase::FwdParticleGPURenderNodeBase(const char* displayName)
    : FwdBaseModifier(displayName), m_displayName(displayName)
{
    SetColour(kNodeColour);
    m_sharedAnswers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Depth Sort Shader", 0, {}, {kShaderResourceType}},
        {"Texture", 0, {}, {kImageResourceType}},
        {"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}},
    };
}

FwdParticleGPURenderNodeBase::~FwdParticleGPURenderNodeBase()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPURenderNodeBase::BindRenderer(Fwd::ParticleGPURenderNode* renderer)
{
    m_renderer = renderer;
    BindSceneNode(renderer);
}

void FwdParticleGPURenderNodeBase::FinishConstruction()
{
    SetName(m_displayName);
}

Fwd::BaseShader* FwdParticleGPURenderNodeBase::ShaderOf(FXBase::Resource* resource)
{
    return ShaderResource::GetShaderOf(resource);
}

D3D11::Texture* FwdParticleGPURenderNodeBase::TextureOf(FXBase::Resource* resource)
{
    return PostEffectImageTexture(resource);
}

void FwdParticleGPURenderNodeBase::AddShaderProperty()
{
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

void FwdParticleGPURenderNodeBase::AddDepthSortShaderProperty()
{
    AddResourceProperty(kAttributes, "Depth Sort Shader", "0", &m_depthSortShader);
}

void FwdParticleGPURenderNodeBase::AddTextureProperty()
{
    AddResourceProperty(kAttributes, "Texture", "0", &m_texture);
}

void FwdParticleGPURenderNodeBase::AddLuminanceRandomnessProperty()
{
    AddFloatProperty(kAttributes, "Luminance Randomness", "0", &m_luminanceRandomness);
    m_hasLuminanceRandomness = true;
}

void FwdParticleGPURenderNodeBase::AddSortKeyProperty()
{
    AddFloatProperty(kAttributes, "Sort Key Value", "0", &m_sortKeyValue);
    m_hasSortKey = true;
}

void FwdParticleGPURenderNodeBase::AddParticleAlphaProperty()
{
    AddFloatProperty(kAttributes, "Particle Alpha", "1.0", &m_particleAlpha);
}

void FwdParticleGPURenderNodeBase::AddDepthBiasProperty()
{
    AddFloatProperty(kAttributes, "Depth Bias", "0", &m_depthBias);
}

void FwdParticleGPURenderNodeBase::AddBlendModeProperty()
{
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
}

void FwdParticleGPURenderNodeBase::AddSortParticlesProperty()
{
    AddIntProperty(kAttributes, "Sort Particles", "1", &m_sortParticles);
    MarkYesNo("Sort Particles");
}

void FwdParticleGPURenderNodeBase::AddCurveProperty(const char* name, const char* defaultText)
{
    AddFloatProperty(kAttributes, name, defaultText, nullptr);
}

void FwdParticleGPURenderNodeBase::MarkYesNo(const char* name, bool dropDown)
{
    using Request = FXBase::PropertyRequest;
    m_sharedAnswers.push_back(
        {name, dropDown ? Request::WIDGET_DROPDOWN : Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}});
}

void FwdParticleGPURenderNodeBase::MarkCoefficientCurve(const char* name)
{
    m_coefficientCurves.push_back(name);
}

void FwdParticleGPURenderNodeBase::MarkMinMax(const char* name)
{
    m_minMax.push_back(name);
}

const std::vector<PropertyAnswer>& FwdParticleGPURenderNodeBase::RendererAnswers() const
{
    static const std::vector<PropertyAnswer> none;
    return none;
}

bool FwdParticleGPURenderNodeBase::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (AnswerFromTable(request, RendererAnswers()) || AnswerFromTable(request, m_sharedAnswers)) return true;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == Request::REQUEST_FLAG11 && RenderNodeListed(m_coefficientCurves, name)) {
            request.m_flag11 = true;
            return true;
        }
        if (request.m_code == Request::REQUEST_CHANNEL_NAMES && RenderNodeListed(m_minMax, name)) {
            request.m_channelNames = {"Min", "Max"};
            return true;
        }
    }
    return FwdBaseModifier::DescribeProperty(request);
}

void FwdParticleGPURenderNodeBase::ApplyRendererBase(Fwd::ParticleGPURenderNode& renderer)
{
    // Null returns the renderer to its own effect at its next Render.
    renderer.m_activeShader = ShaderOf(m_shader);
    if (m_hasLuminanceRandomness)
        BindEnvelope(kAttributes, "Luminance Randomness", 0, &renderer.m_luminanceRandomness);
    if (m_hasSortKey) BindEnvelope(kAttributes, "Sort Key Value", 0, &renderer.m_sortKey);
}

void FwdParticleGPURenderNodeBase::ApplyDepthSortShader(Fwd::ParticleDepthSorter& sorter) const
{
    sorter.m_shader = ShaderOf(m_depthSortShader);
}

} // namespace Tessarine::FwdFX
