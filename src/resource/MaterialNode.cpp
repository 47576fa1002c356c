/*
 * Drives a material's per-frame update and lists its node inputs. ProcessFrame runs the base class
 * first, then the envelopes, then the shading code, so UpdateShadingCode sees this frame's values.
 */
#include "resource/MaterialNode.h"

#include "scenegraph/RenderContext.h"

namespace Tessarine::TessarineResource {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_materialNodeParametersListed =
        Scenegraph::ListParameterTable("MaterialNode", kMaterialNodeParameters);

} // namespace

MaterialNode::MaterialNode() = default;

MaterialNode::~MaterialNode() = default;

void MaterialNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BaseNode::ProcessFrame(context, manager);
    // Without a context there is no time to evaluate at: the envelopes are left alone, but the
    // shading code is still updated.
    if (context) EvaluateEnvelopes(context, context->m_time, false);
    UpdateShadingCode();
}

int32_t MaterialNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t own = m_parameters.GetNodeInputs(out);
    return own + BaseNode::GetNodeInputs(out);
}

} // namespace Tessarine::TessarineResource
