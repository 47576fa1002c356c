#include "fwdfx/geometry/FwdExtrudedSplineGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kExtrudedAttributes = "Attributes";

const std::vector<PropertyAnswer>& ExtrudedSplineAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Radius", R::WIDGET_NUMBER, {}, {}},
        {"Num Radial Segments", R::WIDGET_NUMBER, {}, {}},
        {"Num Spline Segments", R::WIDGET_NUMBER, {}, {}},
        {"Max Visible Age", R::WIDGET_NUMBER, {}, {}},
        {"Fade Front Duration", R::WIDGET_NUMBER, {}, {}},
        {"Fade Back Duration", R::WIDGET_NUMBER, {}, {}},
        {"Fade Alpha", R::WIDGET_CHECKBOX, {}, {}},
        {"Fade Scale", R::WIDGET_CHECKBOX, {}, {}},
        {"Draw Triangles", R::WIDGET_CHECKBOX, {}, {}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
        {"Render Shader", 0, {}, {FwdGlobalMaterialNode::kUberShaderResourceType}},
    };
    return answers;
}
} // namespace

FwdExtrudedSplineGeometryNode::FwdExtrudedSplineGeometryNode() : FwdBaseModifier("Extruded Spline")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kExtrudedAttributes, "Radius", "0.1", &m_radius);
    AddIntProperty(kExtrudedAttributes, "Num Radial Segments", "4", &m_numRadialSegments);
    AddIntProperty(kExtrudedAttributes, "Num Spline Segments", "1000", &m_numSplineSegments);
    AddFloatProperty(kExtrudedAttributes, "Max Visible Age", "5", &m_maxVisibleAge);
    AddFloatProperty(kExtrudedAttributes, "Fade Front Duration", "0.1", &m_fadeFrontDuration);
    AddFloatProperty(kExtrudedAttributes, "Fade Back Duration", "1", &m_fadeBackDuration);
    AddIntProperty(kExtrudedAttributes, "Fade Alpha", "1", &m_fadeAlpha);
    AddIntProperty(kExtrudedAttributes, "Fade Scale", "1", &m_fadeScale);
    AddIntProperty(kExtrudedAttributes, "Draw Triangles", "1", &m_drawTriangles);
    AddResourceProperty(kExtrudedAttributes, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(kExtrudedAttributes, "Render Shader", "0", &m_renderShader);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Extruded Spline");
}

FwdExtrudedSplineGeometryNode::~FwdExtrudedSplineGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdExtrudedSplineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* node =
        dynamic_cast<Fwd::ExtrudedSplineGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    // A resource without a compiled shader leaves the node's own.
    node->m_generatorShader = ShaderResource::GetShaderOf(m_generatorShader);
    node->m_drawTriangles = m_drawTriangles;
    node->m_numRadialSegments = m_numRadialSegments;
    node->m_numSplineSegments = m_numSplineSegments;
    node->m_fadeAlpha = m_fadeAlpha;
    node->m_fadeScale = m_fadeScale;
    BindEnvelope(kExtrudedAttributes, "Radius", 0, &node->m_radius);
    BindEnvelope(kExtrudedAttributes, "Max Visible Age", 0, &node->m_maxVisibleAge);
    BindEnvelope(kExtrudedAttributes, "Fade Front Duration", 0, &node->m_fadeFrontDuration);
    BindEnvelope(kExtrudedAttributes, "Fade Back Duration", 0, &node->m_fadeBackDuration);
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
    LineMaterialTarget lines(node->m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdExtrudedSplineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kExtrudedAttributes && AnswerFromTable(request, ExtrudedSplineAnswers()))
        return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
