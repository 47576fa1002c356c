#pragma once
// The meshing node types that feed particles or a fluid into a procedural
// tree: "Particles" (a particle system's distance field, spheres or blobs),
// "Particles As Primitives" (a shape at every particle) and "Fluid
// Affector" (a fluid or curl-noise flow that carries the tree's points).
// The two particle types register their own "CSG Mode" and "CSG Blend
// Weight" and copy their material colour every frame.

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
    // The base's update, then "Material Colour" into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

protected:
    // Binds the weight; copies the mode, the shader in use and the colour switch.
    void ApplyShared(Runtime& node);

    int32_t m_useParticleColours = 0;
    int32_t m_csgMode = 1;
    float m_csgBlendWeight = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FwdMeshingParticleNode : public MeshingParticleNodeType<Fwd::MeshingParticleNode2> {
public:
    FwdMeshingParticleNode();

    const char* GetTypeName() const override { return "Meshing Particles"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Also whether "Blob Softness" is in use: only for blobs.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_particleSize = 0.1f;
    float m_blobSoftness = 0.5f;
    float m_sizeRandomness = 0.0f;
    float m_errorDistance = 0.0f;
    int32_t m_fieldMode = 0;
};

class FwdMeshingParticleSphereNode : public MeshingParticleNodeType<Fwd::MeshingParticleSphereNode> {
public:
    FwdMeshingParticleSphereNode();

    const char* GetTypeName() const override { return "Meshing Particle Spheres"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_particleSize = 0.1f;
    float m_potentialCutoff = 1.0f;
    int32_t m_primitiveType = 0;
};

class FwdMeshingFluidNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingFluidNode> {
public:
    FwdMeshingFluidNode();

    const char* GetTypeName() const override { return "Meshing Fluid Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    FXBase::Resource* m_shader = nullptr;
    float m_simulationSpeed = 1.0f;
    float m_curlNoiseAmount = 10.0f;
    float m_noiseSize = 1.0f;
    int32_t m_solverMode = 1;
    int32_t m_grid[3] = {128, 128, 128};
};

} // namespace Tessarine::FwdFX
