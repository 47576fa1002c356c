#include "fwdfx/postfx/FwdOutlinePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::OutlinePostProcessNode;

const char* const kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Line Width", "1", &N::m_lineWidth},
        {kAttributes, "Material Weight", "1", &N::m_materialAmount},
        {kAttributes, "Object Weight", "1", &N::m_objectAmount},
        {kAttributes, "Normal Weight", "1", &N::m_normalAmount},
        {kAttributes, "Depth Weight", "1", &N::m_depthAmount},
        {kAttributes, "Normal Threshold", "0.2", &N::m_normalThreshold},
        {kAttributes, "Depth Threshold", "1", &N::m_depthThreshold},
};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Apply To Solid Geometry Only", R::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
    };
    return table;
}

} // namespace

FwdOutlinePostProcess::FwdOutlinePostProcess() : FwdBaseModifier("Outline")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddIntProperty(kAttributes, "Apply To Solid Geometry Only", "1", &m_solidGeometryOnly);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    // A slider hint only: the value is not clamped.
    if (auto* depth = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, "Depth Threshold")))
        depth->SetMaxValue(5.0f);
    SetName("Outline");
}

FwdOutlinePostProcess::~FwdOutlinePostProcess() { BindSceneNode(nullptr); }

void FwdOutlinePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::OutlinePostProcessNode& node = FXBase::ApplyTargetOf<Fwd::OutlinePostProcessNode>(target, m_node);
    node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
    Scenegraph::Envelope* colour[] = {&node.m_colourR, &node.m_colourG, &node.m_colourB, &node.m_colourA};
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kAttributes, "Colour", c, colour[c]);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdOutlinePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
