#pragma once
// What the particle mesh and bone deformers share: their embedded emitter's
// place below them, the sizing of their particle system to the mesh, and
// the binding of their mapping, weight image and world matrix.

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Scenegraph {
class BaseNode;
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUMeshDeformerEmitterNode;
class ParticleGPUNode;
class RenderContext;

namespace ParticleDeformer {

// The emitter becomes a child of the owner (when it is not one yet) and
// takes the owner's time range.
void AttachEmitter(Scenegraph::BaseNode& owner, ParticleGPUMeshDeformerEmitterNode& emitter);
// Undoes the link both ways (before the emitter is destroyed).
void DetachEmitter(Scenegraph::BaseNode& owner, ParticleGPUMeshDeformerEmitterNode& emitter);

// The particle count for `elements` particles: a multiple of 64, at least 64.
uint32_t ParticleCapacity(uint32_t elements);
// True when the system already runs with that capacity; otherwise the
// system is (re)sized to it, which starts a fresh simulation, and false.
bool EnsureCapacity(ParticleGPUNode& system, uint32_t elements);

// The last "Mapping" link that is a mapping node and the last "Weight
// Image" link, each in its time range at the context's time; the disabled
// mapping and no image otherwise.
void BindMapping(BaseShader* effect, Scenegraph::NodeInput& mapping, Scenegraph::NodeInput& weightImage,
                 RenderContext* context);
// The context's world matrix becomes `world`; "WORLD" and "WORLDINVERSE"
// of the effect follow it.
void BindWorld(BaseShader* effect, RenderContext* context, const Core::Matrix44& world);

} // namespace ParticleDeformer
} // namespace Tessarine::Fwd
