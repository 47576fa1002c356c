#pragma once
// The kinds of node a GPU particle system gathers below itself, by the
// prime factor of their type ids (IsKindOf is a divisibility test). Classes
// that do not exist yet are found by these numbers alone.

#include <cstdint>

namespace Tessarine::Fwd::ParticleGPUKind {

constexpr uint32_t kSystem = 401;       // ParticleGPUNode
constexpr uint32_t kRender = 409;       // ParticleGPURenderNode (renderers)
constexpr uint32_t kEmitter = 419;      // ParticleGPUEmitterNode
constexpr uint32_t kAffector = 421;     // ParticleGPUAffectorNode
constexpr uint32_t kShading = 653;      // ParticleGPUShadingNode
constexpr uint32_t kEvent = 1427;       // ParticleGPUEventNode
constexpr uint32_t kDisplacement = 1523; // ParticleGPUDisplacementNode
constexpr uint32_t kCacheEmitter = 1801;  // particle cache emitter: the system steps even with a zero delta
constexpr uint32_t kField = 1489;        // FieldNode: the gathering walk stops there

// Records of the system's material table; record 0 is reserved.
constexpr uint32_t kMaxMaterials = 64;
// Entries of the per-emitter count buffers (indexed by material record).
constexpr uint32_t kMaxEmitterCounts = 256;

} // namespace Tessarine::Fwd::ParticleGPUKind
