#pragma once
// The meshing node types that add noise or displacement to a procedural
// meshing tree: two noise shapes ("Fractal Noise", "Cellular Noise", both
// with the shared CSG property set), two noise displacements ("FBM
// Displacement", "Pyroclastic Displacement"), a shader-driven displacement
// ("Displacement") and a texture projected onto the colour ("Meshing
// Texture Map").

#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingPyroclasticNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingCsgProperties.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingFractalNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingFractalNode> {
public:
    FwdMeshingFractalNode();

    const char* GetTypeName() const override { return "Procedural Fractal Noise"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A reset-state event starts the noise's animation again from 0.
    void OnEvent(FXBase::Event& event) override;

    MeshingCsgProperties& GetCsgProperties() { return m_csg; }

private:
    MeshingCsgProperties m_csg;
};

class FwdMeshingCellsNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingCellsNode> {
public:
    FwdMeshingCellsNode();

    const char* GetTypeName() const override { return "Procedural Cellular Noise"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void OnEvent(FXBase::Event& event) override;

    MeshingCsgProperties& GetCsgProperties() { return m_csg; }

private:
    MeshingCsgProperties m_csg;
};

class FwdMeshingFbmNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingFbmNode> {
public:
    FwdMeshingFbmNode();

    const char* GetTypeName() const override { return "Meshing FBM Displacement"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_octaves = 4;
    float m_colour0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_colour1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FwdMeshingPyroclasticNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingPyroclasticNode> {
public:
    FwdMeshingPyroclasticNode();

    const char* GetTypeName() const override { return "Meshing Pyroclastic Displacement"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_octaves = 1;
    float m_colour0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_colour1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_shader = nullptr;
};

class FwdMeshingDisplacementNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingDisplacementNode> {
public:
    FwdMeshingDisplacementNode();

    const char* GetTypeName() const override { return "Meshing Displacement"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    FXBase::Resource* m_shader = nullptr;
};

class FwdMeshingTextureMapNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingTextureMapNode> {
public:
    FwdMeshingTextureMapNode();

    const char* GetTypeName() const override { return "Meshing Texture Map"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then "Colour" into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

private:
    FXBase::Resource* m_colourTexture = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Tessarine::FwdFX
