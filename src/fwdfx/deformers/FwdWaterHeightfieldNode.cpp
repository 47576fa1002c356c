#include "fwdfx/deformers/FwdWaterHeightfieldNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kWaterAttributes = "Attributes";

const std::vector<PropertyAnswer>& WaterHeightfieldAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Colour Image", Request::WIDGET_NONE, {}, {kPostEffectImageResourceType}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Solver Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdWaterHeightfieldNode::FwdWaterHeightfieldNode() : FwdBaseNode("Water 2D Heightfield")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kWaterAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kWaterAttributes, "Solver Shader", "0", &m_solverShader);
    AddResourceProperty(kWaterAttributes, "Colour Image", "0", &m_colourImage);
    AddFloatProperty(kWaterAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kWaterAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kWaterAttributes, "Base Speed", "1", &m_baseSpeed);
    AddFloatProperty(kWaterAttributes, "Base Length", "1", &m_baseLength);
    AddFloatProperty(kWaterAttributes, "Velocity Dampening", "0", &m_velocityDampening);
    AddFloatProperty(kWaterAttributes, "Normal Z Scale", "1", &m_normalZScale);
    AddFloatProperty(kWaterAttributes, "Normal Displacement", "0.01", &m_normalDisplacement);
}

FwdWaterHeightfieldNode::~FwdWaterHeightfieldNode() { BindSceneNode(nullptr); }

void FwdWaterHeightfieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::WaterHeightfieldNode& water = m_node;
    BindEnvelope(kWaterAttributes, "Simulation Speed", 0, &water.m_simulationSpeed);
    BindEnvelope(kWaterAttributes, "Base Speed", 0, &water.m_baseSpeed);
    BindEnvelope(kWaterAttributes, "Base Length", 0, &water.m_baseLength);
    BindEnvelope(kWaterAttributes, "Velocity Dampening", 0, &water.m_velocityDampening);
    BindEnvelope(kWaterAttributes, "Normal Z Scale", 0, &water.m_zScale);
    BindEnvelope(kWaterAttributes, "Normal Displacement", 0, &water.m_normalDisplacement);
    std::copy(m_colour, m_colour + 4, water.m_colour);
    water.GetSolver().SetShader(ShaderResource::GetShaderOf(m_solverShader));
    water.SetEffect(ShaderResource::GetShaderOf(m_shader));
    water.m_colourTexture = PostEffectImageTexture(m_colourImage);
}

bool FwdWaterHeightfieldNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, WaterHeightfieldAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
