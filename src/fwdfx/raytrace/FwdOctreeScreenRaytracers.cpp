/*
 * Holds the one apply step that the CSG and transparency raytracers share, and instantiates it for
 * both.
 */
#include "fwdfx/raytrace/FwdOctreeScreenRaytracers.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

template <class Self, class RuntimeRaytracer>
void OctreeScreenRaytracerTypeOf<Self, RuntimeRaytracer>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The this-> is required: m_node comes from a base that depends on the template parameters,
    // where an unqualified name is not looked up.
    RuntimeRaytracer& node = FXBase::ApplyTargetOf<RuntimeRaytracer>(target, this->m_node);
    node.SetShader(ShaderResource::GetShaderOf(this->m_shaderResource));
    node.SetOctreeShader(ShaderResource::GetShaderOf(this->m_octreeShaderResource));
}

// The template body is visible only here, and the header declares both instantiations extern. A
// further raytracer type needs a line in each place, or its ApplyProperties will not link.
template class OctreeScreenRaytracerTypeOf<FwdCSGRaytracer, Fwd::CSGRaytracer>;
template class OctreeScreenRaytracerTypeOf<FwdTransparencyRaytracer, Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
