/*
 * Holds what the particle renderer nodes share: the link to the embedded renderer, the lookup of
 * shaders and textures from resources, and answers about marked properties. A derived type binds
 * its renderer and marks property names; DescribeProperty later checks requests against those
 * marks before passing them to FwdBaseModifier.
 */
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

// Compares the text, not the pointers, so a mark matches a property name held in another string.
bool RenderNodeListed(const std::vector<const char*>& names, const std::string& name)
{
    for (const char* listed : names)
        if (name == listed) return true;
    return false;
}

} // namespace

FwdParticleGPURenderNodeBase::FwdParticleGPURenderNodeBase(const char* displayName) : FwdBaseModifier(displayName)
{
    SetColour(kNodeColour);
}

FwdParticleGPURenderNodeBase::~FwdParticleGPURenderNodeBase()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPURenderNodeBase::BindRenderer(Fwd::ParticleGPURenderNode* renderer)
{
    // Both pointers are set together so that GetRenderer and the scene node binding name the same
    // object.
    m_renderer = renderer;
    BindSceneNode(renderer);
}

Fwd::BaseShader* FwdParticleGPURenderNodeBase::ShaderOf(FXBase::Resource* resource)
{
    return ShaderResource::GetShaderOf(resource);
}

D3D11::Texture* FwdParticleGPURenderNodeBase::TextureOf(FXBase::Resource* resource)
{
    return PostEffectImageTexture(resource);
}

void FwdParticleGPURenderNodeBase::MarkCoefficientCurve(const char* name)
{
    // Only the pointer is kept, so the name must outlive this node, as a string literal does.
    m_coefficientCurves.push_back(name);
}

void FwdParticleGPURenderNodeBase::MarkMinMax(const char* name)
{
    m_minMax.push_back(name);
}

bool FwdParticleGPURenderNodeBase::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kColourAnswer = {{"Colour", Request::WIDGET_COLOUR, {}, {}}};
    if (AnswerFromTable(request, kColourAnswer)) return true;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        // Both the request code and the name must match; other requests about a marked property
        // fall through to the base.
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

void FwdParticleGPURenderNodeBase::SetActiveShader(Fwd::ParticleGPURenderNode& renderer, FXBase::Resource* shader)
{
    renderer.m_activeShader = ShaderOf(shader);
}

void FwdParticleGPURenderNodeBase::SetDepthSortShader(Fwd::ParticleDepthSorter& sorter, FXBase::Resource* shader)
{
    sorter.m_shader = ShaderOf(shader);
}

} // namespace Tessarine::FwdFX
