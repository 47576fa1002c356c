#include "fwdfx/raytrace/FwdGlossyReflectionRaytraceNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kGlossyAttributes = "Attributes";

const std::vector<PropertyAnswer>& GlossyAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Downsample 2x2 Enabled", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdGlossyReflectionRaytraceNode::FwdGlossyReflectionRaytraceNode() : FwdBaseModifier("Glossy Reflection Raytracer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kGlossyAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kGlossyAttributes, "Num Samples", "8", &m_numSamples);
    AddIntProperty(kGlossyAttributes, "Downsample 2x2 Enabled", "1", &m_downsample);
    AddFloatProperty(kGlossyAttributes, "Brightness", "1", &m_brightness);
    AddFloatProperty(kGlossyAttributes, "Envmap Brightness", "1", &m_envmapBrightness);
}

FwdGlossyReflectionRaytraceNode::~FwdGlossyReflectionRaytraceNode()
{
    BindSceneNode(nullptr);
}

void FwdGlossyReflectionRaytraceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::GlossyReflectionRaytraceNode& node = FXBase::ApplyTargetOf<Fwd::GlossyReflectionRaytraceNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // A negative count from a document means none.
    node.m_numSamples = uint32_t(std::max(m_numSamples, 0));
    node.m_downsample = m_downsample;
    BindEnvelope(kGlossyAttributes, "Envmap Brightness", 0, &node.m_envmapBrightness);
    BindEnvelope(kGlossyAttributes, "Brightness", 0, &node.m_brightness);
}

bool FwdGlossyReflectionRaytraceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, GlossyAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
