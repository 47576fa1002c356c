/*
 * Carries the document's shaders, modes and counts to the viewport path tracer, splitting them
 * between the node and the path tracer it owns. It also answers whether the iteration limit can be
 * edited, and releases frame resources on out-of-range and reset events.
 */
#include "fwdfx/raytrace/FwdViewportPathTracerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdViewportPathTracerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ViewportPathTracerNode& node = FXBase::ApplyTargetOf<Fwd::ViewportPathTracerNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetPathTracerShader(ShaderResource::GetShaderOf(m_pathTracerShader));
    node.GetPathTracer().m_mode = m_lightingMode;
    // The document's rays-per-pixel number lands in the ambient occlusion ray count; no other
    // field is set from it here.
    node.GetPathTracer().m_ambientOcclusionRays = m_raysPerPixel;
    node.m_refinementMode = m_refinementMode;
    // Negative counts are taken as none.
    node.m_maxIterations = uint32_t(std::max(m_maxIterations, 0));
    // The max must come before the cast: -1 gives 0, where a bare cast would give 4294967295.
    node.m_minVisibleIterations = uint32_t(std::max(m_minVisibleIterations, 0));
}

bool FwdViewportPathTracerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The null test comes before GetName, so a request without a property falls through to the
    // base class.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kMaxIterations) {
        // Mode 0 refines without end and so greys out the limit; modes 1 and 2 enable it.
        request.m_enabled = m_refinementMode != 0;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

void FwdViewportPathTracerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
