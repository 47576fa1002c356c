/*
 * Adds a "Lines" and a "Material" property group to the mesh wrap renderer and routes requests,
 * changes and values to them. The constructor creates both groups and registers aliases for
 * renamed line properties. Describing a property tries the groups, a local table and the base in
 * turn, and ApplyProperties passes each group's values through an adapter into the matching
 * material of the renderer.
 */
#include "fwdfx/particles/FwdParticleGPUMeshWrapRenderNode.h"

#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLinesGroup = "Lines";
// Names of the line group's properties, and their older names.
constexpr const char* kLineBlendMode = "Blend Mode";
// Still needed for lookups under the older name; the alias and the answer table both use it.
constexpr const char* kOldLineBlendMode = "Line Blend Mode";
constexpr const char* kLineColour = "Colour";
constexpr const char* kOldLineColour = "Line Colour";

// The answers for the properties of the "Lines" group (made by the line
// material group) under their names and their older ones.
const std::vector<PropertyAnswer>& LineAnswers()
{
    using Request = FXBase::PropertyRequest;
    // Declared before answers, which copies it while being initialised. Both are built on the
    // first call and live until the program ends, so the returned reference stays valid.
    static const std::vector<PropertyChoice> blendModes = {{0, "Solid"},       {1, "Linear"},   {2, "Additive"},
                                                           {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
                                                           {6, "Min"},         {7, "Screen"}};
    // The blend mode and colour appear under both names, so a request using either gets the same
    // widget.
    static const std::vector<PropertyAnswer> answers = {
            {kLineBlendMode, Request::WIDGET_DROPDOWN, blendModes, {}},
            {kOldLineBlendMode, Request::WIDGET_DROPDOWN, blendModes, {}},
            {kLineColour, Request::WIDGET_COLOUR, {}, {}},
            {kOldLineColour, Request::WIDGET_COLOUR, {}, {}},
            {"Use Thick Lines", Request::WIDGET_CHECKBOX, {}, {}},
            {"Draw Lines", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUMeshWrapRenderNode::FwdParticleGPUMeshWrapRenderNode()
{
    m_lines.AddProperties(this, kLinesGroup, nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    // The newer name comes first, then the older one.
    AddPropertyAlias(kLinesGroup, kLineBlendMode, kOldLineBlendMode);
    AddPropertyAlias(kLinesGroup, kLineColour, kOldLineColour);
    AddPropertyAlias(kLinesGroup, "Lines Visible", "Draw Lines");
}

bool FwdParticleGPUMeshWrapRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Evaluation stops at the first handler returning true. The table is therefore reached only if
    // both groups decline, and the base comes last.
    return m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)
           || AnswerFromTable(request, LineAnswers()) || FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

int FwdParticleGPUMeshWrapRenderNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    // The caller receives the base's result; whatever the material group returns is not passed on.
    return FwdParticleGPURenderNodeBase::OnPropertyChanged(property);
}

void FwdParticleGPUMeshWrapRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget(target, m_node);
    ApplyRendererBase(r);
    // Both adapters are locals wrapping materials of the resolved renderer, so their addresses
    // must not be kept beyond this call.
    LineMaterialTarget lines(r.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
