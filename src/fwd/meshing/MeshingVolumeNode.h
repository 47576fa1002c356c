#pragma once
// The volume root: samples the distance field of its modelling tree into a
// grid on the GPU every frame, shades the grid slice by slice with a light
// that travels along the grid's depth axis (absorbed by the field's
// opacity, saturate(-distance x "Distance Alpha Scale")), and draws the
// shaded grid by ray marching through its box, opaque over the box's
// footprint. The grid turns with the light linked to "Light", so the light
// always enters along one axis.
//
// The field is evaluated coarsely first (one cell per four along each
// axis); only cells whose coarse cell lies near the surface are evaluated
// in full, the others hold 100. Grids of any size are covered: dispatches
// are rounded up and the kernels check their cells.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MeshingVolumeRootBase.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class MeshingVolumeJob;
class RenderManager;

class MeshingVolumeNode : public MeshingVolumeRootBase {
public:
    static constexpr uint32_t kPrime = 2371;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 46000;
    static constexpr int32_t kPostPriority = 5000000;
    static constexpr uint32_t kPerlinSize = 32;
    static constexpr float kClearDistance = 100.0f;

    enum JobKind : int32_t { kPreJob = 0, kRenderJob = 1, kShadowJob = 2, kPostJob = 3 };

    MeshingVolumeNode();
    ~MeshingVolumeNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job: the children's grid resources and the tree's values.
    void PrepareVolume(RenderContext* context, RenderManager* manager);
    // The render job: the field, its shading and the draw into the first
    // render layer's colour target.
    void RenderVolume(RenderContext* context, RenderManager* manager);
    // The values the techniques share.
    void SetVolumeParameters(RenderContext* context, BaseShader* shader);
    using MeshingVolumeRootBase::BiasedPriority;
    // T x R x M (row vectors): grid coordinates 0..1 to -1..1, the light's
    // rotation, the bounding node's (or the root's) world matrix.
    Core::Matrix44 GetGridToWorldTransform() const;
    // The coarse grid's cells along an axis of the full grid.
    static uint32_t CoarseCells(uint32_t cells) { return (cells + 3) / 4; }

    Scenegraph::NodeInput m_light{"Light", 1};

    // ---- state (for inspection)
    // The full-resolution distances of the last render job.
    D3D11::VolumeTexture* GetDistanceVolume() const { return m_distanceVolume; }
    D3D11::VolumeTexture* GetPerlinVolume() const { return m_perlinVolume.Get(); }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    int32_t GetJobPriority(JobKind kind) const;

private:
    void CreatePerlinVolume();
    // The coarse and the full field into a new distance volume.
    bool GenerateField(RenderContext* context, BaseShader* shader);

    Core::Ref<MeshingVolumeJob> m_preRender;
    Core::Ref<MeshingVolumeJob> m_renderJob;
    Core::Ref<MeshingVolumeJob> m_shadowJob; // never queued
    Core::Ref<MeshingVolumeJob> m_postRender;
    NoiseTextures m_noiseTextures;
    Core::Ref<D3D11::VolumeTexture> m_perlinVolume;
    D3D11::VolumeTexture* m_distanceVolume = nullptr;
    Core::Matrix44 m_gridToWorld;
};

// "Procedural Volume": its rows are all its document-side layer's (the
// shared rows and the grid of the two volume roots).
struct MeshingVolumeNodeType : Scenegraph::NodeTypeDeclaration<MeshingVolumeNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"045B545E-D046-42EB-B06F-8699ABE200FD",
                                                            "Volume Renderer",
                                                            "Meshing Volume Renderer Node",
                                                            "Test",
                                                            0x508AFF,
                                                            "FwdMeshingVolumeNode"};
    static constexpr const char* kTypeName = "Procedural Volume";
    static constexpr const char* kNodeName = "Volume Root";
};

} // namespace Tessarine::Fwd
