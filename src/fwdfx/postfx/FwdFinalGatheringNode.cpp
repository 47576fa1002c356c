#include "fwdfx/postfx/FwdFinalGatheringNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using Gathering = Fwd::FinalGatheringNode;

constexpr const char* kAttributes = "Attributes";

constexpr FXBase::PropertyRow<Gathering> kGatheringEnvelopes[] = {
        {kAttributes, "Single-Sheet Subsurface Scale", "0.7", &Gathering::m_sssScatterScale},
        {kAttributes, "Direct Illumination Scale", "1", &Gathering::m_directIlluminationScale},
        {kAttributes, "Indirect Illumination Scale", "1", &Gathering::m_indirectIlluminationScale},
        {kAttributes, "Direct Ray Random Bias", "0", &Gathering::m_directRayRandomBias},
};

const std::vector<PropertyAnswer>& GatheringAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Grid Shader", 0, {}, {kShaderResourceType}},
            {"Grid Size", R::WIDGET_DROPDOWN, {{16, "16"}, {32, "32"}, {64, "64"}}, {}},
            {"Lightmap Size", R::WIDGET_DROPDOWN, {{128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}}, {}},
    };
    return answers;
}

} // namespace

FwdFinalGatheringNode::FwdFinalGatheringNode() : FwdBaseModifier("Final Gathering")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddResourceProperty(kAttributes, "Grid Shader", "0", &m_gridShaderResource);
    AddIntProperty(kAttributes, "Num Bounces", "0", &m_numBounces);
    AddIntProperty(kAttributes, "Grid Size", "16", &m_gridSize);
    AddIntProperty(kAttributes, "Lightmap Size", "256", &m_lightmapSize);
    FXBase::AddPropertyRows(*this, kGatheringEnvelopes, m_node);
    SetName("Final Gathering");
}

FwdFinalGatheringNode::~FwdFinalGatheringNode() { BindSceneNode(nullptr); }

void FwdFinalGatheringNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Gathering& node = FXBase::ApplyTargetOf<Gathering>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_bounceCount = Gathering::ClampBounces(m_numBounces);
    node.m_gridResolution =
            RecordListedSize(*this, "Grid Size", m_gridSize, Gathering::GatherResolution(m_gridSize), "16, 32 or 64");
    node.m_lightmapSize = ClampDocumentSize(*this, "Lightmap Size", m_lightmapSize, Gathering::kMinCacheSize,
                                            Gathering::kMaxCacheSize);
}

bool FwdFinalGatheringNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, GatheringAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
