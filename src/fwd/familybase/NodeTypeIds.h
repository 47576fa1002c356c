#pragma once
// The type ids of node types a room above the core defines, for the rooms
// below it that accept those types on a node input (AddAcceptedType) or test
// a node's kind (IsKindOf). Each family's class checks its own against these
// beside its declaration.

#include <cstdint>

namespace Tessarine::Fwd {

// lights, objects and postfx (a node's own kind, 3, times its prime; a post
// effect's, 431, times its prime)
// lights: SkyLightNode
inline constexpr uint32_t kSkyLightNodeTypeId = 3u * 2179u;
// objects: ObjectNode
inline constexpr uint32_t kObjectNodeTypeId = 3u * 211u;
// postfx: EnvironmentMapNode, Voronoi2DNode, FrameDelayPostProcessNode
inline constexpr uint32_t kEnvironmentMapNodeTypeId = 3u * 5303u;
inline constexpr uint32_t kVoronoi2DNodeTypeId = 3u * 2633u;
inline constexpr uint32_t kFrameDelayNodeTypeId = 431u * 2011u;

} // namespace Tessarine::Fwd
