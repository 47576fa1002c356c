#include "fwdfx/postfx/FwdRaytraceTestNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& RayTracerAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Grid Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& OcclusionAnswers()
{
    static const std::vector<PropertyChoice> sizes = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"SDF Width", R::WIDGET_DROPDOWN, sizes, {}},
        {"SDF Height", R::WIDGET_DROPDOWN, sizes, {}},
        {"SDF Depth", R::WIDGET_DROPDOWN, sizes, {}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& ReflectionAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Octree Shader", 0, {}, {kShaderResourceType}},
        {"Envmap Image", 0, {}, {kPostEffectImageResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& ScatteringAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Octree Shader", 0, {}, {kShaderResourceType}},
        {"Deep Pixel Shader", 0, {}, {kShaderResourceType}},
        {"Envmap Image", 0, {}, {kPostEffectImageResourceType}},
        {"Dynamic Scene", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return answers;
}

} // namespace

// ---------------------------------------------------------------- "Raytracer"

FwdRayTracer::FwdRayTracer() : FwdBaseModifier("Raytracer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Grid Shader", "0", &m_gridShader);
    AddIntProperty(kAttributes, "Num Bounces", "0", &m_numBounces);
}

FwdRayTracer::~FwdRayTracer()
{
    BindSceneNode(nullptr);
}

void FwdRayTracer::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RaytracerNode& node = FXBase::ApplyTargetOf<Fwd::RaytracerNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetGridEffect(ShaderResource::GetShaderOf(m_gridShader));
    node.SetBounceCount(m_numBounces);
}

bool FwdRayTracer::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, RayTracerAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---------------------------------------------------------------- "SDF Ambient Occlusion"

FwdSDFAmbientOcclusionNode::FwdSDFAmbientOcclusionNode() : FwdBaseModifier("SDF Ambient Occlusion")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kAttributes, "Num Rays", "0", &m_numRays);
    AddIntProperty(kAttributes, "SDF Width", "64", &m_sdfWidth);
    AddIntProperty(kAttributes, "SDF Height", "64", &m_sdfHeight);
    AddIntProperty(kAttributes, "SDF Depth", "64", &m_sdfDepth);
}

FwdSDFAmbientOcclusionNode::~FwdSDFAmbientOcclusionNode()
{
    BindSceneNode(nullptr);
}

void FwdSDFAmbientOcclusionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::SDFAmbientOcclusionNode& node = FXBase::ApplyTargetOf<Fwd::SDFAmbientOcclusionNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetRayCount(m_numRays);
    node.SetFieldSize(m_sdfWidth, m_sdfHeight, m_sdfDepth);
}

bool FwdSDFAmbientOcclusionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, OcclusionAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---------------------------------------------------------------- "Reflection Raytracer"

FWDReflectionRaytracerNode::FWDReflectionRaytracerNode() : FwdBaseModifier("Reflection Raytracer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Octree Shader", "0", &m_octreeShader);
    AddResourceProperty(kAttributes, "Envmap Image", "0", &m_envmapImage);
    AddFloatProperty(kAttributes, "Envmap Brightness", "1.0", &m_envmapBrightness);
    AddIntProperty(kAttributes, "Structure Type", "0", &m_structureType);
}

FWDReflectionRaytracerNode::~FWDReflectionRaytracerNode()
{
    BindSceneNode(nullptr);
}

void FWDReflectionRaytracerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ReflectionRaytracerNode& node = FXBase::ApplyTargetOf<Fwd::ReflectionRaytracerNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
    node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
    node.m_structureType = m_structureType;
    BindEnvelope(kAttributes, "Envmap Brightness", 0, &node.m_envmapBrightness);
}

bool FWDReflectionRaytracerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ReflectionAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---------------------------------------------------------------- "Single Sheet Scattering"

FwdSingleSheetScatteringNode::FwdSingleSheetScatteringNode() : FwdBaseModifier("Single Sheet Scattering")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Octree Shader", "0", &m_octreeShader);
    AddResourceProperty(kAttributes, "Deep Pixel Shader", "0", &m_deepPixelShader);
    AddResourceProperty(kAttributes, "Envmap Image", "0", &m_envmapImage);
    AddFloatProperty(kAttributes, "Envmap Brightness", "1.0", &m_envmapBrightness);
    AddFloatProperty(kAttributes, "Absorbtion", "0.7", &m_absorbtion);
    AddFloatProperty(kAttributes, "Photon Brightness", "1.0", &m_photonBrightness);
    AddIntProperty(kAttributes, "Dynamic Scene", "1", &m_dynamicScene);
}

FwdSingleSheetScatteringNode::~FwdSingleSheetScatteringNode()
{
    BindSceneNode(nullptr);
}

void FwdSingleSheetScatteringNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::SingleSheetScatteringNode& node = FXBase::ApplyTargetOf<Fwd::SingleSheetScatteringNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
    node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
    node.m_dynamicScene = m_dynamicScene;
    BindEnvelope(kAttributes, "Envmap Brightness", 0, &node.m_envmapBrightness);
    BindEnvelope(kAttributes, "Photon Brightness", 0, &node.m_photonBrightness);
    BindEnvelope(kAttributes, "Absorbtion", 0, &node.m_absorbtion);
}

bool FwdSingleSheetScatteringNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ScatteringAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
