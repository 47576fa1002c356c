#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

// The image resource type a "Colour Image" property accepts.
const char* const kColourImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const std::vector<PropertyAnswer>& PrimitiveEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shape Type", Request::WIDGET_DROPDOWN,
         {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"}, {3, "Torus"}, {4, "Box"}, {7, "Fan"}, {5, "Plane"},
          {6, "Line"}, {8, "Gradient"}},
         {}},
        {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}},
         {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Emit Once", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Solver Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Colour Image", Request::WIDGET_NONE, {}, {kColourImageResourceType}},
    };
    return answers;
}

} // namespace

const char* const FwdFieldPrimitiveEmitterNode::kClassId = "9DDB0A05-01DB-492F-8C11-F28359DFD452";

FwdFieldPrimitiveEmitterNode::FwdFieldPrimitiveEmitterNode() : FwdBaseNode("Primitive Emitter")
{
    BindSceneNode(&m_node);
    SetName("Primitive Emitter");
    m_node.SetName("Primitive Emitter");
    AddIntProperty("Attributes", "Shape Type", "0", &m_shapeType);
    AddFloatProperty("Attributes", "Colour", "1,1,1,1", m_colour);
    AddFloatProperty("Attributes", "Amount", "1", &m_amount);
    AddFloatProperty("Attributes", "Hardness", "1", &m_hardness);
    AddFloatProperty("Attributes", "Radius Outer", "0.5", &m_radiusOuter);
    AddFloatProperty("Attributes", "Radius Inner", "0.2", &m_radiusInner);
    AddFloatProperty("Attributes", "Angle", "5", &m_angle);
    AddFloatProperty("Attributes", "Fan Blade Width", "0.5", &m_fanBladeWidth);
    AddFloatProperty("Attributes", "Colour Ramp Angle Scale", "1", &m_colourRampAngleScale);
    AddIntProperty("Attributes", "Emit Once", "0", &m_emitOnce);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdFieldPrimitiveEmitterNode::~FwdFieldPrimitiveEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldPrimitiveEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldPrimitiveEmitterNode* emitter = &m_node;
    if (Scenegraph::BaseNode* given = FXBase::SceneNodeOf(target); given && given->IsKindOf(Fwd::FieldEmitterNode::kPrime))
        emitter = dynamic_cast<Fwd::FieldPrimitiveEmitterNode*>(given);
    if (!emitter) return;
    BindEnvelope("Attributes", "Amount", 0, &emitter->m_amount);
    BindEnvelope("Attributes", "Radius Outer", 0, &emitter->m_radiusOuter);
    BindEnvelope("Attributes", "Radius Inner", 0, &emitter->m_radiusInner);
    BindEnvelope("Attributes", "Angle", 0, &emitter->m_angle);
    BindEnvelope("Attributes", "Hardness", 0, &emitter->m_hardness);
    BindEnvelope("Attributes", "Fan Blade Width", 0, &emitter->m_fanBladeWidth);
    BindEnvelope("Attributes", "Colour Ramp Angle Scale", 0, &emitter->m_colourRampAngleScale);
    emitter->m_shapeType = m_shapeType;
    emitter->m_blendMode = m_blendMode;
    emitter->m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    std::copy(m_colour, m_colour + 4, emitter->m_colour);
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldPrimitiveEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PrimitiveEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
