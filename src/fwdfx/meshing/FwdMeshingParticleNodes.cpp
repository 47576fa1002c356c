/*
 * Decides when the particle type's blob softness is enabled, and hands the fluid type's shader and
 * grid to its run-time node.
 */
#include "fwdfx/meshing/FwdMeshingParticleNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

// --- "Particles" ----------------------------------------------------------------

bool FwdMeshingParticleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The null test must come before the name is read; requests of other kinds, or for other
    // properties, fall through to the shared particle layer.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kBlobSoftness) {
        // Read from the property: the member is refreshed only when evaluated.
        const auto* mode =
                dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kMeshingParticleGroup, kFieldMode));
        // Mode 1 is "Blobs", so 0 (spheres) disables the softness, as does a field mode property
        // that is missing or not a number.
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        // True means the request was answered, even when the answer is "disabled".
        return true;
    }
    return MeshingParticleNodeType::DescribeProperty(request);
}

// --- "Fluid Affector" -----------------------------------------------------------

void FwdMeshingFluidNode::ApplyOwn(N& node)
{
    // Null without a compiled shader: the solver draws with its own.
    node.m_solver.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    // The three sides are resolved together, with their property names, and only the result is
    // stored; the kept values are passed in as they are.
    const MeshingGridSides grid = MeshingGrid(*this, kFluidGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
}

} // namespace Tessarine::FwdFX
