#pragma once
// Which lights take their shadows from a ray tracer (a triangle octree's
// shadow job) instead of a shadow map: shadow map type 3 on a light that
// casts shadows. A directional light's record never casts map shadows, so
// its node's own switch decides for it.

#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

namespace Tessarine::Fwd {

inline bool HasRayTracedShadows(const Scenegraph::LightRecord& light)
{
    constexpr int32_t kRayTracedShadowMapType = 3;
    if (light.shadowMapType != kRayTracedShadowMapType) return false;
    if (light.castsShadows) return true;
    return light.kind == Scenegraph::kLightDirectional && light.lightNode && light.lightNode->m_castsShadows;
}

} // namespace Tessarine::Fwd
