#include "fwdfx/fields/FwdFieldKinectMeshEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& KinectMeshEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = [] {
        std::vector<PropertyAnswer> table = {
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, FieldEmitterBlendModes(3, "Linear"), {}},
        };
        for (const PropertyAnswer& answer : FieldEmitterResourceAnswers()) table.push_back(answer);
        return table;
    }();
    return answers;
}

} // namespace

const char* const FwdFieldKinectMeshEmitterNode::kClassId = "2336B6A2-9ED9-4B5C-8AAC-1BBC960FB069";

FwdFieldKinectMeshEmitterNode::FwdFieldKinectMeshEmitterNode() : FwdBaseNode("Field Kinect Mesh Emitter")
{
    BindSceneNode(&m_node);
    SetName("Field Kinect Mesh Emitter");
    m_node.SetName("Field Kinect Mesh Emitter");
    AddFloatProperty("Attributes", "Colour", "1,1,1,1", m_colour);
    AddFloatProperty("Attributes", "Amount", "1", &m_amount);
    AddFloatProperty("Attributes", "Depth Thickness", "1", &m_depthThickness);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdFieldKinectMeshEmitterNode::~FwdFieldKinectMeshEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldKinectMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldKinectMeshEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldKinectMeshEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    BindEnvelope("Attributes", "Amount", 0, &emitter->m_amount);
    BindEnvelope("Attributes", "Depth Thickness", 0, &emitter->m_depthThickness);
    emitter->m_blendMode = m_blendMode;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
}

bool FwdFieldKinectMeshEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, KinectMeshEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
