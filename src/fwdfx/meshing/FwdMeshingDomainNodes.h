#pragma once
// The meshing node types that work on the space of a procedural meshing
// tree or cut it into cells: "Repeat", "Mirror" and "Clone" (the cloning
// group), "Spherical Inversion" and "Voronoi Node". Each carries a
// transform and a CSG mode and blend weight of its own.

#include "fwd/meshing/MeshingDomainNodes.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FwdFX {

// The domain types' common part: their own CSG mode (the full list, or
// without the smooth subtraction) and blend weight.
template <class Runtime> class MeshingDomainNodeType : public MeshingNodeType<FwdBaseNode, Runtime> {
protected:
    // Declares the pair as rows; smoothSubtract: the mode list offers the
    // smooth subtraction.
    void AddCsgProperties(bool smoothSubtract);
};

class FwdMeshingRepeatNode : public MeshingDomainNodeType<Fwd::MeshingRepeatNode> {
public:
    FwdMeshingRepeatNode();

    const char* GetTypeName() const override { return "Meshing Repeat"; }

};

class FwdMeshingMirrorNode : public MeshingDomainNodeType<Fwd::MeshingMirrorNode> {
public:
    FwdMeshingMirrorNode();

    const char* GetTypeName() const override { return "Meshing Mirror"; }

};

class FwdMeshingClonerNode : public MeshingDomainNodeType<Fwd::MeshingClonerNode> {
public:
    FwdMeshingClonerNode();

    const char* GetTypeName() const override { return "Meshing Cloner"; }

};

class FwdMeshingSphericalInversionNode : public MeshingDomainNodeType<Fwd::MeshingSphericalInversionNode> {
public:
    FwdMeshingSphericalInversionNode();

    const char* GetTypeName() const override { return "Meshing Spherical Inversion"; }
};

class FwdMeshingVoronoiNode : public MeshingDomainNodeType<Fwd::MeshingVoronoiNode> {
public:
    FwdMeshingVoronoiNode();

    const char* GetTypeName() const override { return "Meshing Voronoi"; }
    // The base's update, then "Particle Index" into the run-time node, so a
    // keyframed index takes effect frame by frame.
    void Update(FXBase::UpdateContext& context) override;

private:
    int32_t m_particleIndex = 0;
};

} // namespace Tessarine::FwdFX
