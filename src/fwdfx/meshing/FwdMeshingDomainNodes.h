#pragma once
// The meshing node types that work on the space of a procedural meshing
// tree or cut it into cells: "Repeat", "Mirror" and "Clone" (the cloning
// group), "Spherical Inversion" and "Voronoi Node". Each carries a
// transform and a "CSG Mode" and "CSG Blend Weight" of its own.

#include "fwd/meshing/MeshingDomainNodes.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FwdFX {

// The domain types' common part: their own "CSG Mode" (the full list, or
// without "Smooth Subtract") and "CSG Blend Weight".
template <class Runtime> class MeshingDomainNodeType : public MeshingNodeType<FwdBaseNode, Runtime> {
protected:
    explicit MeshingDomainNodeType(bool smoothSubtract) : m_smoothSubtract(smoothSubtract) {}
    // Registers the pair where the type's list has it.
    void AddCsgProperties();
    // Binds the weight and copies the mode into the node.
    void ApplyCsg(Runtime& node);
    // The CSG list, then the type's table, then the base.
    bool DescribeWith(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& own);

    int32_t m_csgMode = 1;
    float m_csgBlendWeight = 1.0f;

private:
    bool m_smoothSubtract;
};

class FwdMeshingRepeatNode : public MeshingDomainNodeType<Fwd::MeshingRepeatNode> {
public:
    FwdMeshingRepeatNode();

    const char* GetTypeName() const override { return "Meshing Repeat"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_repeatMode = 0;
    int32_t m_positiveOnly = 0;
    int32_t m_limitCount = 0;
    float m_spacing[3] = {1.0f, 1.0f, 1.0f};
    float m_count[3] = {5.0f, 5.0f, 5.0f};
};

class FwdMeshingMirrorNode : public MeshingDomainNodeType<Fwd::MeshingMirrorNode> {
public:
    FwdMeshingMirrorNode();

    const char* GetTypeName() const override { return "Meshing Mirror"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_mirrorMode = 0;
    float m_offset[3] = {1.0f, 1.0f, 1.0f};
};

class FwdMeshingClonerNode : public MeshingDomainNodeType<Fwd::MeshingClonerNode> {
public:
    FwdMeshingClonerNode();

    const char* GetTypeName() const override { return "Meshing Cloner"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_cloneCount = 5.0f;
};

class FwdMeshingSphericalInversionNode : public MeshingDomainNodeType<Fwd::MeshingSphericalInversionNode> {
public:
    FwdMeshingSphericalInversionNode();

    const char* GetTypeName() const override { return "Meshing Spherical Inversion"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

class FwdMeshingVoronoiNode : public MeshingDomainNodeType<Fwd::MeshingVoronoiNode> {
public:
    FwdMeshingVoronoiNode();

    const char* GetTypeName() const override { return "Meshing Voronoi"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The base's update, then "Particle Index" into the run-time node, so a
    // keyframed index takes effect frame by frame.
    void Update(FXBase::UpdateContext& context) override;

private:
    int32_t m_particleIndex = 0;
};

} // namespace Tessarine::FwdFX
