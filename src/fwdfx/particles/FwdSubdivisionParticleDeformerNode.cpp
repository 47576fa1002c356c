#include "fwdfx/particles/FwdSubdivisionParticleDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Subdivision Order", R::WIDGET_DROPDOWN, {{0, "Before Subdivision"}, {1, "After Subdivision"}}, {}},
        {"Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return table;
}

} // namespace

FwdSubdivisionParticleDeformerNode::FwdSubdivisionParticleDeformerNode()
    : FwdBaseModifier("Subdivision Particle Deformer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kAttributes, "Subdivision Order", "0", &m_subdivisionOrder);
    AddIntProperty(kAttributes, "Subdivision Level", "100", &m_subdivisionLevel);
    AddFloatProperty(kAttributes, "Max Particle Polygon Distance", "1.0", &m_maxDistance);
}

FwdSubdivisionParticleDeformerNode::~FwdSubdivisionParticleDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdSubdivisionParticleDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::SubdivisionParticleDeformerNode& node = FXBase::ApplyTargetOf<Fwd::SubdivisionParticleDeformerNode>(target, m_node);
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
    node.m_subdivisionOrder = m_subdivisionOrder;
    node.m_subdivisionLevel = m_subdivisionLevel;
    BindEnvelope(kAttributes, "Max Particle Polygon Distance", 0, &node.m_maxParticlePolygonDistance);
}

bool FwdSubdivisionParticleDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
