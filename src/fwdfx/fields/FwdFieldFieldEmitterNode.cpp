#include "fwdfx/fields/FwdFieldFieldEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& FieldFieldEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = [] {
        std::vector<PropertyAnswer> table = {
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, FieldEmitterBlendModes(3, "Linear"), {}},
            {"Output Colours", Request::WIDGET_CHECKBOX, {}, {}},
            {"Output Velocities", Request::WIDGET_CHECKBOX, {}, {}},
            {"Emit Once", Request::WIDGET_CHECKBOX, {}, {}},
        };
        for (const PropertyAnswer& answer : FieldEmitterResourceAnswers()) table.push_back(answer);
        return table;
    }();
    return answers;
}

} // namespace

const char* const FwdFieldFieldEmitterNode::kClassId = "4F625777-70DD-4285-A658-92E90F0B52C8";

FwdFieldFieldEmitterNode::FwdFieldFieldEmitterNode() : FwdBaseNode("Field Emitter")
{
    BindSceneNode(&m_node);
    SetName("Field Emitter");
    m_node.SetName("Field Emitter");
    AddIntProperty("Attributes", "Output Colours", "1", &m_outputColours);
    AddIntProperty("Attributes", "Output Velocities", "1", &m_outputVelocities);
    AddFloatProperty("Attributes", "Colour", "1,1,1,1", m_colour);
    AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
    AddFloatProperty("Attributes", "Velocity Scale", "1", &m_velocityScale);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddIntProperty("Attributes", "Emit Once", "0", &m_emitOnce);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdFieldFieldEmitterNode::~FwdFieldFieldEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldFieldEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldFieldEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldFieldEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    BindEnvelope("Attributes", "Blend Amount", 0, &emitter->m_blendAmount);
    BindEnvelope("Attributes", "Velocity Scale", 0, &emitter->m_velocityScale);
    emitter->m_outputColours = m_outputColours;
    emitter->m_outputVelocities = m_outputVelocities;
    emitter->m_blendMode = m_blendMode;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldFieldEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FieldFieldEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
