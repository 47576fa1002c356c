#include "fwdfx/postfx/FwdGlassShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using Glass = Fwd::GlassShadingNode;

constexpr const char* kAttributes = "Attributes";
const char* const kGlassImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

constexpr FXBase::PropertyRow<Glass> kGlassEnvelopes[] = {
        {kAttributes, "Envmap Brightness", "1.0", &Glass::m_envmapBrightness},
        {kAttributes, "Refraction Index", "1.2", &Glass::m_refractionIndex},
        {kAttributes, "Chromatic Aberation", "0.1", &Glass::m_chromaticAberation},
};

const std::vector<PropertyAnswer>& GlassAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Octree Shader", 0, {}, {kShaderResourceType}},
            {"Deep Pixel Shader", 0, {}, {kShaderResourceType}},
            {"Envmap Image", 0, {}, {kGlassImageResourceType}},
            {"Dynamic Scene", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return answers;
}

} // namespace

FwdGlassShadingNode::FwdGlassShadingNode() : FwdBaseModifier("Glass Shading")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddResourceProperty(kAttributes, "Octree Shader", "0", &m_octreeShaderResource);
    AddResourceProperty(kAttributes, "Deep Pixel Shader", "0", &m_deepPixelShaderResource);
    AddResourceProperty(kAttributes, "Envmap Image", "0", &m_envmapImage);
    FXBase::AddPropertyRows(*this, kGlassEnvelopes, m_node);
    AddIntProperty(kAttributes, "Dynamic Scene", "1", &m_dynamicScene);
    SetName("Glass Shading");
}

FwdGlassShadingNode::~FwdGlassShadingNode() { BindSceneNode(nullptr); }

void FwdGlassShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Glass& node = FXBase::ApplyTargetOf<Glass>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShaderResource));
    const auto* image = dynamic_cast<const Image*>(m_envmapImage);
    node.m_environmentTexture = image ? image->GetDeviceTexture() : nullptr;
    node.m_dynamicScene = m_dynamicScene;
}

bool FwdGlassShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, GlassAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
