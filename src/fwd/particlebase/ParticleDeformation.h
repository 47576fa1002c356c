#pragma once
// A deformation driven by particles that the object nodes and the 3D
// primitives run on their points, on the mesh's own points or after a
// subdivision level: the particle mesh, bone and subdivision deformers.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ObjectLayer;
class RenderContext;

// What a deformation moves: the points (and their normals) of an object
// layer (null for a shape), and for one that moves bones or pieces, their
// rest positions and the bone or piece of each point.
struct ParticleDeformTarget {
    ObjectLayer* layer = nullptr;
    D3D11::StructuredBuffer* vertices = nullptr;
    D3D11::StructuredBuffer* normals = nullptr;
    D3D11::StructuredBuffer* rest = nullptr;
    D3D11::StructuredBuffer* indices = nullptr;
};

class ParticleDeformation {
public:
    // What the particles move: the points themselves, or the bones or the
    // pieces the points follow.
    enum class Moves { kPoints, kBones, kPieces };

    virtual ~ParticleDeformation() = default;
    virtual Moves GetMoves() const = 0;
    // The subdivision level (from 1) after which it runs on a mesh that has
    // levels; 0 when it runs on the mesh's own points.
    virtual int32_t GetDeformationLevel() const = 0;
    // Whether it runs after a subdivision level only, never on a mesh's own
    // points.
    virtual bool RunsOnLevelsOnly() const = 0;
    // Whether it needs the points' normals before it runs.
    virtual bool NeedsPointNormals() const = 0;
    // Moves the target's points, which have been through `levels`
    // subdivision levels (0: the mesh's own points).
    virtual void Deform(RenderContext* context, const ParticleDeformTarget& target, int32_t levels) = 0;
};

} // namespace Tessarine::Fwd
