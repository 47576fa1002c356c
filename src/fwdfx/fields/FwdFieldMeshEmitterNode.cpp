#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/property/Property.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& MeshEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = [] {
        std::vector<PropertyAnswer> table = {
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, FieldEmitterBlendModes(8, "Linear"), {}},
            {"Object Colours", Request::WIDGET_CHECKBOX, {}, {}},
            {"Object Lighting", Request::WIDGET_CHECKBOX, {}, {}},
            {"Wireframe", Request::WIDGET_CHECKBOX, {}, {}},
            {"Filled", Request::WIDGET_CHECKBOX, {}, {}},
            {"Emit Once", Request::WIDGET_CHECKBOX, {}, {}},
        };
        for (const PropertyAnswer& answer : FieldEmitterResourceAnswers()) table.push_back(answer);
        return table;
    }();
    return answers;
}

} // namespace

const char* const FwdFieldMeshEmitterNode::kClassId = "E96DA935-5EC5-4601-BD05-B39B04F0DB84";

FwdFieldMeshEmitterNode::FwdFieldMeshEmitterNode() : FwdBaseNode("3D Object Emitter")
{
    BindSceneNode(&m_node);
    SetName("3D Object Emitter");
    m_node.SetName("3D Object Emitter");
    AddFloatProperty("Attributes", "Colour", "1,1,1,1", m_colour);
    AddFloatProperty("Attributes", "Amount", "1", &m_amount);
    AddFloatProperty("Attributes", "Threshold", "0", &m_threshold);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddIntProperty("Attributes", "Object Colours", "1", &m_objectColours);
    AddIntProperty("Attributes", "Object Lighting", "0", &m_objectLighting);
    AddIntProperty("Attributes", "Wireframe", "0", &m_wireframe);
    AddIntProperty("Attributes", "Filled", "0", &m_filled);
    AddIntProperty("Attributes", "Emit Once", "0", &m_emitOnce);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdFieldMeshEmitterNode::~FwdFieldMeshEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldMeshEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldMeshEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    BindEnvelope("Attributes", "Amount", 0, &emitter->m_amount);
    BindEnvelope("Attributes", "Threshold", 0, &emitter->m_threshold);
    emitter->m_blendMode = m_blendMode;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
    emitter->m_objectColours = m_objectColours;
    emitter->m_objectLighting = m_objectLighting;
    emitter->m_wireframe = m_wireframe;
    emitter->m_filled = m_filled;
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldMeshEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Object Colours" || name == "Object Lighting" || name == "Wireframe" || name == "Threshold") {
            request.m_enabled = m_filled == 0;
            return true;
        }
    }
    return AnswerFromTable(request, MeshEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
