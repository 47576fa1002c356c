#pragma once
// "Voxel Renderer": draws a voxel root's brick-mapped grid by ray marching
// it over the screen with the "RaytraceVoxels" technique of the effect given
// through "Shader" (there is no built-in one). A voxel root
// (MeshingVoxelNode) hands its texture set to the renderers among its
// children in its pre job; the renderer draws it once, in its element's
// draw callback, and forgets it, so it draws only in frames in which a root
// fed it.
//
// "Voxel Shadow Renderer": holds a light input, an effect and an empty
// geometry; it renders nothing.

#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class VoxelRendererNode : public Scenegraph::BaseNode, public MeshingVoxelAffector {
public:
    // The voxel root hands its set to the children whose type id has this
    // factor, as to those with the affectors'.
    static constexpr uint32_t kPrime = 661;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr int32_t kBrickSize = 4;

    VoxelRendererNode();
    ~VoxelRendererNode() override;
    VoxelRendererNode(const VoxelRendererNode&) = delete;
    VoxelRendererNode& operator=(const VoxelRendererNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Queues the full-screen element (with an effect).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The root's hand-over: the set is drawn at the next draw.
    void UpdateVoxels(RenderContext*, MeshingVoxelTextureSet* set) override { m_record = set; }

    // Sets the record's volumes, transforms and sizes and draws the
    // technique over the bound targets; then forgets the record.
    void RaytraceVoxels(RenderContext* context);
    // The record's voxel volume, transforms and bricks on the effect, and
    // the grid sizes from the given volume (left as they were without one).
    static void SetVoxelConstants(BaseShader* effect, const MeshingVoxelTextureSet& record,
                                  const D3D11::VolumeTexture* sizes);

    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }
    void SetRecord(MeshingVoxelTextureSet* set) { m_record = set; }
    MeshingVoxelTextureSet* GetRecord() const { return m_record; }

private:
    BaseShader* m_effect = nullptr; // the "Shader" property's; not owned
    Core::Ref<BaseGeometry> m_triangle;
    MeshingVoxelTextureSet* m_record = nullptr; // not owned
    NoiseTextures m_noiseTextures;
};

class VoxelShadowRendererNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 673;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    VoxelShadowRendererNode();
    ~VoxelShadowRendererNode() override;
    VoxelShadowRendererNode(const VoxelShadowRendererNode&) = delete;
    VoxelShadowRendererNode& operator=(const VoxelShadowRendererNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Light", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }

    Scenegraph::NodeInput m_light;
    uint32_t m_word = 0;
    uint32_t m_size = 1024;

private:
    BaseShader* m_effect = nullptr; // not owned
    Core::Ref<BaseGeometry> m_triangle;
    Core::Ref<BaseGeometry> m_geometry;
};

// The two node types: their one row ("Shader") is the family layer's.
struct VoxelRendererNodeType : Scenegraph::NodeTypeDeclaration<VoxelRendererNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"434AC4D5-4C73-46a7-B987-50BD7C346EBA",
                                                            "Voxel Renderer",
                                                            "Test Renderer Node",
                                                            "Test",
                                                            0x808080,
                                                            "FwdVoxelRendererNode"};
};

struct VoxelShadowRendererNodeType : Scenegraph::NodeTypeDeclaration<VoxelShadowRendererNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"242954E3-83F3-4d73-A01A-B148BACACD60",
                                                            "Voxel Shadow Renderer",
                                                            "Voxel Shadow Renderer Node",
                                                            "Test",
                                                            0x808080,
                                                            "FwdVoxelShadowRendererNode"};
};

} // namespace Tessarine::Fwd
