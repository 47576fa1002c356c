/*
 * Declares the properties of the extruded spline in a row table and pushes the results into the
 * run-time node. The constructor adds the lines and material groups to those rows. On each apply
 * the modifier base runs first, then the generator shader is resolved and both groups write into
 * the node's two materials. Property requests travel the other way round, from the groups to the
 * base.
 */
#include "fwdfx/geometry/FwdExtrudedSplineGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kExtrudedSplineAttributes = "Attributes";
using R = FXBase::PropertyRequest;
using SplineRow = FwdExtrudedSplineGeometryNode::Row;
} // namespace

// Rows made with Row::Of name a member and the parameter table it belongs to, while the others
// spell out their name and default here, such as 4 radial and 1000 spline segments. Rows that use
// Keeps store into this class's values instead of the run-time node, so they need a push in
// ApplyProperties(); the generator shader gets one there.
const SplineRow FwdExtrudedSplineGeometryNode::kRows[] = {
        Row::Of(kExtrudedSplineAttributes, Fwd::kExtrudedSplineGeometryNodeParameters, &N::m_radius)
                .Widget(R::WIDGET_NUMBER),
        Row{kExtrudedSplineAttributes, "Num Radial Segments", "4"}
                .Copies(&N::m_numRadialSegments)
                .Widget(R::WIDGET_NUMBER),
        Row{kExtrudedSplineAttributes, "Num Spline Segments", "1000"}
                .Copies(&N::m_numSplineSegments)
                .Widget(R::WIDGET_NUMBER),
        Row::Of(kExtrudedSplineAttributes, Fwd::kExtrudedSplineGeometryNodeParameters, &N::m_maxVisibleAge)
                .Widget(R::WIDGET_NUMBER),
        Row{kExtrudedSplineAttributes, "Fade Front Duration", "0.1"}
                .Drives(&N::m_fadeFrontDuration)
                .Widget(R::WIDGET_NUMBER),
        Row::Of(kExtrudedSplineAttributes, Fwd::kExtrudedSplineGeometryNodeParameters, &N::m_fadeBackDuration)
                .Widget(R::WIDGET_NUMBER),
        Row{kExtrudedSplineAttributes, "Fade Alpha", "1"}.Copies(&N::m_fadeAlpha).Widget(R::WIDGET_CHECKBOX),
        Row{kExtrudedSplineAttributes, "Fade Scale", "1"}.Copies(&N::m_fadeScale).Widget(R::WIDGET_CHECKBOX),
        Row{kExtrudedSplineAttributes, "Draw Triangles", "1"}
                .Copies(&N::m_drawTriangles)
                .Widget(R::WIDGET_CHECKBOX),
        Row{kExtrudedSplineAttributes, "Generator Shader", "0"}
                .Keeps(&V::m_generatorShader)
                .Accepts(kShaderResourceTypes),
        Row{kExtrudedSplineAttributes, "Render Shader", "0"}
                .Keeps(&V::m_renderShader)
                .Accepts(GeometryNames::kUberShaderTypes),
};

FwdExtrudedSplineGeometryNode::FwdExtrudedSplineGeometryNode()
{
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdExtrudedSplineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Writes go to the node returned here rather than straight to m_node, so that a caller's
    // target is respected.
    Fwd::ExtrudedSplineGeometryNode& node = FXBase::ApplyTargetOf<Fwd::ExtrudedSplineGeometryNode>(target, m_node);
    // A resource without a compiled shader leaves the node's own.
    node.m_generatorShader = ShaderResource::GetShaderOf(m_generatorShader);
    // The targets are locals that refer to this node's materials. They serve one update and must
    // not be kept beyond this call.
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdExtrudedSplineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The material group answers first, then the lines group; the base sees a request that both
    // declined.
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
