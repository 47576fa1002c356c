#pragma once
// The type ids of node types a room above the core defines, for the rooms
// below it that accept those types on a node input (AddAcceptedType). Each
// family's class checks its own against these beside its declaration.

#include "fwd/familybase/ParticleGPUTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

// geometry, particles and raytrace (a node's own kind, 3, times its prime)
// geometry: Primitive3DNode, TextNode (over the scenegraph's text, 3 * 727),
// KinectMeshNode, FacialTrackingGeometryNode
inline constexpr uint32_t kPrimitive3DNodeTypeId = 3u * 1973u;
inline constexpr uint32_t kTextGeometryNodeTypeId = 3u * 727u * 2141u;
inline constexpr uint32_t kKinectMeshNodeTypeId = 3u * 1627u;
inline constexpr uint32_t kFacialTrackingGeometryNodeTypeId = 3u * 1999u;
// particles: ParticleGPUNode, ParticleGPUEmitterNode
inline constexpr uint32_t kParticleSystemTypeId = 3u * ParticleGPUKind::kSystem;
inline constexpr uint32_t kParticleEmitterTypeId = 3u * ParticleGPUKind::kEmitter;
// raytrace: TriangleOctreeNode, PointCacheNode
inline constexpr uint32_t kTriangleOctreeNodeTypeId = 3u * 1423u;
inline constexpr uint32_t kPointCacheNodeTypeId = 3u * 2311u;

} // namespace Tessarine::Fwd
