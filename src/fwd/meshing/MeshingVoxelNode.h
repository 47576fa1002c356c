#pragma once
// The voxel root: renders the distance field of its modelling tree as a
// translucent, lit volume. Inside the surface the field's depth becomes
// opacity (saturate(-distance x "Distance Alpha Scale")); screen rays march
// through it from where a quarter-size pre-pass found the volume near,
// keep up to ten samples per pixel (order-independent), light them with
// hemisphere ambient light, ambient occlusion and shadows marched toward
// the scene's first light, and blend the result over the render layer's
// lit image.
//
// With a G-buffer pass the volume also casts its shadow: a shadow job
// marches from every pixel of the layer toward the first light and writes
// the layer's baked shadows less the volume's absorption into a new baked-
// shadow target. When the volume itself applies baked shadows, the target
// it replaced is kept until the post job, so the volume is lit by the
// shadows as they were before its own was subtracted.
//
// Its voxel texture set (volumes and buffers borrowed from the render-target
// cache, and the grid's two matrices) persists between frames for the
// voxel affectors that fill and use it; the root itself fills only the
// grid's position volume.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MeshingVolumeRootBase.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class MeshingVoxelJob;
class RenderManager;

// What the voxel root shares with the voxel affectors; every pointer is
// borrowed from the render-target cache and null when not held.
struct MeshingVoxelTextureSet {
    D3D11::VolumeTexture* m_voxelTexture = nullptr;
    D3D11::VolumeTexture* m_secondVolume = nullptr;
    D3D11::VolumeTexture* m_brickMap = nullptr;
    D3D11::StructuredBuffer* m_buffers[2] = {};
    uint32_t m_counters[2] = {};
    Core::Matrix44 m_gridToWorld;
    Core::Matrix44 m_worldToGrid;
    D3D11::VolumeTexture* m_positionTexture = nullptr;
    D3D11::RenderTarget* m_outputTarget = nullptr;

    // Everything held goes back to the cache; the counters become 0.
    void Release();
};

// A child of the voxel root that works on its texture set (the voxel
// curl-noise affector of the global-illumination nodes): each pre job hands
// it the set, the grid's matrices and position volume filled, after the
// tree's values are set.
class MeshingVoxelAffector {
public:
    // The type-id factor of the voxel affectors.
    static constexpr uint32_t kTypeFactor = 677;

    virtual ~MeshingVoxelAffector() = default;
    virtual void UpdateVoxels(RenderContext* context, MeshingVoxelTextureSet* set) = 0;
};

class MeshingVoxelNode : public MeshingVolumeRootBase {
public:
    static constexpr uint32_t kPrime = 659;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 46000;
    static constexpr int32_t kPostPriority = 5000000;

    enum JobKind : int32_t { kPreJob = 0, kRenderJob = 1, kPostJob = 2, kShadowJob = 3 };

    MeshingVoxelNode();
    ~MeshingVoxelNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;

    // The pre job: children, the tree's values, the first light and the
    // position volume.
    void PrepareVoxels(RenderContext* context, RenderManager* manager);
    // The render job: pre-pass, samples, composite and the copy over the
    // first layer's lit image.
    void RenderToScreen(RenderContext* context, RenderManager* manager);
    // The shadow job: the volume's shadow subtracted from the first layer's
    // baked shadows ("Render Shadows"), into a target that replaces them.
    void RenderRaymarchShadows(RenderContext* context, RenderManager* manager);
    // The post job: the children's per-frame resources and the kept shadow
    // target go back.
    void FinishFrame();
    void SetVoxelParameters(RenderContext* context, BaseShader* shader);
    // T x M (row vectors): grid coordinates 0..1 to -1..1, then the "Bounding
    // Box" node's (or the root's) world matrix.
    Core::Matrix44 GetGridToWorldTransform() const;
    // 13 without a bounding node, else the farthest view depth of its box.
    float GetMaxRayDistance(const RenderContext* context) const;
    int32_t GetJobPriority(JobKind kind) const;

    // ---- settings (the document's; the shared ones are the base's)
    uint8_t m_applyBakedShadows = 0;
    uint8_t m_halfSizeRender = 0;

    // ---- state (for inspection)
    const MeshingVoxelTextureSet& GetTextureSet() const { return m_textureSet; }
    D3D11::RenderTarget* GetKeptShadowTarget() const { return m_keptShadowTarget; }

private:
    Core::Ref<MeshingVoxelJob> m_preRender;
    Core::Ref<MeshingVoxelJob> m_renderJob;
    Core::Ref<MeshingVoxelJob> m_shadowJob;
    Core::Ref<MeshingVoxelJob> m_postRender;
    NoiseTextures m_noiseTextures;
    MeshingVoxelTextureSet m_textureSet;
    // The layer's previous baked-shadow target, held from the shadow job to
    // the post job when the volume applies baked shadows.
    D3D11::RenderTarget* m_keptShadowTarget = nullptr;
};

// "Voxel Root": its own rows come between the volume roots' shared rows
// and their grid (both its document-side layer's).
struct MeshingVoxelNodeType : Scenegraph::NodeTypeDeclaration<MeshingVoxelNode> {
    using N = MeshingVoxelNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D4672F92-6EAC-4781-B692-F50D61E9BDB6",
                                                            "Volumetric Raymarcher",
                                                            "Volumetric Raymarcher",
                                                            "Test",
                                                            0x508AFF,
                                                            "FwdMeshingVoxelNode"};
    static constexpr const char* kTypeName = "Voxel Root";
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kVolumeRootRows[] = {
            Row{"Attributes", "Apply Baked Shadows", "0"}.Copies(&N::m_applyBakedShadows).Widget(kCheckBox),
            Row{"Attributes", "Half Size Render", "0"}.Copies(&N::m_halfSizeRender).Widget(kCheckBox),
    };
};

} // namespace Tessarine::Fwd
