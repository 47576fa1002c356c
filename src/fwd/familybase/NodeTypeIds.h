#pragma once
// The type numbers the render core and the families use to accept links of,
// or test for, node kinds the families define. Each kind's class defines its
// own from the line here or checks it equals it beside the class. A kind
// test passes a node whose type id is a multiple of the number (IsKindOf):
// a kind's whole type id, or the prime its class adds to its base's.

#include "fwd/familybase/ParticleGPUTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

// The image kinds (layers, shading, images, video processing, generators,
// fields): the kinds an image input accepts and the colour ramp a generator
// reads. The video-processing node base is the core's own.
inline constexpr uint32_t kColourRampPrime = 2027;        // shading: ColourRampNode
inline constexpr uint32_t kColourTextureRampPrime = 1811; // shading: ColourTextureRampNode
inline constexpr uint32_t kImagePlanePrime = 509;         // images: ImagePlaneNode
inline constexpr uint32_t kImage2DPrime = 1747;           // images: Image2DNode
inline constexpr uint32_t kRenderToTexturePrime = 1483;   // layers: RenderToTextureNode
inline constexpr uint32_t kFieldPrime = 1489;             // fields: FieldNode
inline constexpr uint32_t kGeneratorPrime = 1823;         // generators: BaseGeneratorNode

// geometry, particles and raytrace (a node's own kind, 3, times its prime)
// geometry: Primitive3DNode, TextNode (over the scenegraph's text, 3 * 727),
// KinectMeshNode, FacialTrackingGeometryNode
inline constexpr uint32_t kPrimitive3DNodeTypeId = 3u * 1973u;
inline constexpr uint32_t kTextGeometryNodeTypeId = 3u * 727u * 2531u;
inline constexpr uint32_t kKinectMeshNodeTypeId = 3u * 1627u;
inline constexpr uint32_t kFacialTrackingGeometryNodeTypeId = 3u * 1999u;
// particles: ParticleGPUNode, ParticleGPUEmitterNode
inline constexpr uint32_t kParticleSystemTypeId = 3u * ParticleGPUKind::kSystem;
inline constexpr uint32_t kParticleEmitterTypeId = 3u * ParticleGPUKind::kEmitter;
// raytrace: TriangleOctreeNode, PointCacheNode
inline constexpr uint32_t kTriangleOctreeNodeTypeId = 3u * 1423u;
inline constexpr uint32_t kPointCacheNodeTypeId = 3u * 2311u;

// lights, objects and postfx (a node's own kind, 3, times its prime; a post
// effect's, 431, times its prime)
// lights: SkyLightNode
inline constexpr uint32_t kSkyLightNodeTypeId = 3u * 2179u;
// objects: ObjectNode
inline constexpr uint32_t kObjectNodeTypeId = 3u * 211u;
// postfx: EnvironmentMapNode, Voronoi2DNode, FrameDelayPostProcessNode
inline constexpr uint32_t kEnvironmentMapNodeTypeId = 3u * 5303u;
inline constexpr uint32_t kVoronoi2DNodeTypeId = 3u * 2633u;
inline constexpr uint32_t kFrameDelayNodeTypeId = 431u * 2503u;

} // namespace Tessarine::Fwd
