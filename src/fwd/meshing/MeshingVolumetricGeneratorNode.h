#pragma once
// The volumetric generator: renders its procedural tree (its own children,
// or those of the root linked to "Procedural Root") as a lit, self-shadowing
// participating medium. Every frame the field becomes a density volume,
// saturate(-distance x "Depth Alpha Scale"), refined in three levels
// (blocks of 16 voxels, sub-blocks of 4, voxels) so that only the band
// around the surface is evaluated in full; the density at each level goes
// to mips 4, 2 and 0 of one volume. Up to four light records of the lights
// linked to "Lights" each get a 128^3 density volume seen from the light,
// whose absorption is accumulated along the light's axis; the results fold
// into one coloured shadow volume beside the density's mips. A screen pass
// then marches through the mips over the render layer's lit image.
//
// The grid holds 16 voxels per block along each axis, at most 64 blocks
// (1,024 voxels): a larger count is clamped to 64 with a record.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class MeshingVolumetricGeneratorJob;
class RenderManager;

class MeshingVolumetricGeneratorNode
    : public Scenegraph::WithParameters<MeshingVolumetricGeneratorNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 2473;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kJobPriority = 5000000;
    static constexpr int32_t kBlockSize = 16;
    static constexpr int32_t kMaxBlocks = 64;
    static constexpr uint32_t kShadowSize = 128;
    static constexpr uint32_t kMaxLightSlots = 4;
    static constexpr uint32_t kMips = 5;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1 };

    // One light's share of the shadows.
    struct LightSlot {
        Core::Matrix44 shadowWorld;     // the light's grid (-1..1) in the world
        Core::Matrix44 shadowTransform; // its inverse
        float colour[4] = {0, 0, 0, 0};
    };

    MeshingVolumetricGeneratorNode();
    ~MeshingVolumetricGeneratorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job: the density volume, then the shadow volume.
    void GenerateDistanceFieldVolume(RenderContext* context);
    void GenerateShadowVolume(RenderContext* context);
    // The screen pass into the layer's lit image.
    void RenderVoxels(RenderContext* context, RenderManager* manager);

    // The root whose children form the tree: the linked enabled procedural
    // root, else this node.
    Scenegraph::BaseNode* GetEffectiveRoot() const;
    // The grid's blocks along each axis as used: 1 to 64 (a count above 64
    // is clamped with a record).
    void GetBlocks(int32_t blocks[3]);
    // The light slots of this frame's light records (at most four).
    uint32_t CollectLightSlots(RenderContext* context, LightSlot slots[kMaxLightSlots]) const;
    // The grid-to-world matrix: the "Bounding Box" node's world, else the
    // node's own.
    Core::Matrix44 GetGridMatrix() const;
    // The reach of a cell of n_x x n_y x n_z cells in the world.
    static float CellRadius(const Core::Matrix44& grid, float factor, uint32_t nx, uint32_t ny, uint32_t nz);

    void SetRenderShader(BaseShader* shader);
    BaseShader* GetRenderShader() const;

    // ---- settings (the document's)
    int32_t m_gridWidth = 16; // blocks
    int32_t m_gridHeight = 16;
    int32_t m_gridDepth = 16;
    float m_colour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {1, 1, 1, 1};

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_depthAlphaScale;
    Scenegraph::Envelope m_shadowAbsorb;
    Scenegraph::Envelope m_shadowScatter;
    Scenegraph::Envelope m_shadowAreaScale;
    Scenegraph::Envelope m_errorOffset;

    // ---- state (for inspection)
    D3D11::VolumeTexture* GetDensityVolume() const { return m_densityReady ? m_density.Get() : nullptr; }
    D3D11::VolumeTexture* GetShadowVolume() const { return m_shadowReady ? m_shadow.Get() : nullptr; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    uint32_t GetLightSlotCount() const { return m_slotCount; }

private:
    // The owned volume of the size and format (remade when they change).
    static bool EnsureVolume(Core::Ref<D3D11::VolumeTexture>& volume, uint32_t w, uint32_t h, uint32_t d,
                             Platform::Gpu::Format format);
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);

    Core::Ref<MeshingVolumetricGeneratorJob> m_preRender;
    Core::Ref<MeshingVolumetricGeneratorJob> m_postRender;
    Core::Ref<BaseShader> m_renderShader;      // the document's
    Core::Ref<BaseShader> m_classRenderShader; // one reference on the shared one
    NoiseTextures m_noiseTextures;
    Core::Ref<D3D11::VolumeTexture> m_density;
    Core::Ref<D3D11::VolumeTexture> m_shadow;
    D3D11::VolumeTexture* m_subBlockState = nullptr; // borrowed, kept for the shadow pass
    bool m_densityReady = false;
    bool m_shadowReady = false;
    bool m_clampLogged = false;
    uint32_t m_slotCount = 0;
    Core::Matrix44 m_gridToWorld;
};

inline constexpr Scenegraph::Parameter<MeshingVolumetricGeneratorNode> kMeshingVolumetricGeneratorNodeParameters[] = {
        {&MeshingVolumetricGeneratorNode::m_visible, "Visible", "1.0"},
        {&MeshingVolumetricGeneratorNode::m_depthAlphaScale, "Depth Alpha Scale", "20"},
        {&MeshingVolumetricGeneratorNode::m_shadowAbsorb, "Shadow Absorb", "0.5"},
        {&MeshingVolumetricGeneratorNode::m_shadowScatter, "Shadow Scatter", "0.3"},
        {&MeshingVolumetricGeneratorNode::m_shadowAreaScale, "Shadow Area Scale", "1.0"},
        {&MeshingVolumetricGeneratorNode::m_errorOffset, "Error Offset"},
};
constexpr const auto& ParametersOf(const MeshingVolumetricGeneratorNode*)
{
    return kMeshingVolumetricGeneratorNodeParameters;
}

} // namespace Tessarine::Fwd
