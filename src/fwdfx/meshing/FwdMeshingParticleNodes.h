#pragma once
// The meshing node types that feed particles or a fluid into a procedural
// tree: "Particles" (a particle system's distance field, spheres or blobs),
// "Particles As Primitives" (a shape at every particle) and "Fluid
// Affector" (a fluid or curl-noise flow that carries the tree's points).
// The two particle types declare their own CSG mode and blend weight and
// copy their material colour every frame.

#include "fwd/meshing/MeshingFluidNode.h"
#include "fwd/meshing/MeshingParticleNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the two particle types share: the CSG pair, the shader, the colour
// switch and the material colour, pushed alike.
template <class Runtime> class MeshingParticleNodeType : public MeshingNodeType<FwdBaseModifier, Runtime> {
public:
    // The base's apply, then the shader in use into the run-time node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

protected:
    // The particle-colour switch, which each type declares amid its own rows.
    void AddColourSwitch();
    // The CSG mode (the full list, or without the smooth subtraction) and
    // weight, the shader and the material colour, after the type's rows.
    void AddSharedRows(bool smoothSubtract);

    FXBase::Resource* m_shader = nullptr;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FwdMeshingParticleNode : public MeshingParticleNodeType<Fwd::MeshingParticleNode2> {
public:
    FwdMeshingParticleNode();

    const char* GetTypeName() const override { return "Meshing Particles"; }
    // Also whether the blob softness is in use: only for blobs.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

class FwdMeshingParticleSphereNode : public MeshingParticleNodeType<Fwd::MeshingParticleSphereNode> {
public:
    FwdMeshingParticleSphereNode();

    const char* GetTypeName() const override { return "Meshing Particle Spheres"; }
};

class FwdMeshingFluidNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingFluidNode> {
public:
    FwdMeshingFluidNode();

    const char* GetTypeName() const override { return "Meshing Fluid Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    static constexpr const char* kFluidGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};

    FXBase::Resource* m_shader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
};

} // namespace Tessarine::FwdFX
