#include "fwdfx/fields/FwdFieldImageEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& ImageEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = [] {
        std::vector<PropertyAnswer> table = {
            {"Blend Mode", Request::WIDGET_DROPDOWN, FieldEmitterBlendModes(9, "Blend"), {}},
            {"Emit Once", Request::WIDGET_CHECKBOX, {}, {}},
        };
        for (const PropertyAnswer& answer : FieldEmitterResourceAnswers()) table.push_back(answer);
        return table;
    }();
    return answers;
}

} // namespace

const char* const FwdFieldImageEmitterNode::kClassId = "252101AD-51E0-4370-BF0A-58068C17AC72";

FwdFieldImageEmitterNode::FwdFieldImageEmitterNode() : FwdBaseNode("Image Emitter")
{
    BindSceneNode(&m_node);
    SetName("Image Emitter");
    m_node.SetName("Image Emitter");
    AddResourceProperty("Attributes", "Colour Image", "0", &m_colourImage);
    AddFloatProperty("Attributes", "Amount", "1", &m_amount);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
    AddIntProperty("Attributes", "Emit Once", "0", &m_emitOnce);
}

FwdFieldImageEmitterNode::~FwdFieldImageEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldImageEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldImageEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldImageEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    BindEnvelope("Attributes", "Amount", 0, &emitter->m_amount);
    emitter->m_blendMode = m_blendMode;
    emitter->m_fallbackTexture = PostEffectImageTexture(m_colourImage);
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldImageEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ImageEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
