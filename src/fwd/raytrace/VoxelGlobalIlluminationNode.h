#pragma once
// "Voxel Global Illumination": one bounce of diffuse light for the main
// deferred layer, carried through six axis volumes built from the light
// cache of a linked "Triangle Octree" node.
//
// Each frame, after the G-buffer pass, the render job injects the light of
// the light-cache cells (their direct light plus the bounce they received
// last frame) into an R^3 volume per axis direction and propagates it across
// the volume along that direction, slice by slice (or one step per frame
// with "Iterative"; one direction per frame with staggering). The volumes
// are then sampled at every screen pixel and at every light-cache cell,
// weighted by how much each surface faces each direction. The cells' sum
// times their albedo is the bounce they give back next frame, so light
// bounces again over frames; the screen sum times the albedo, plus the
// layer's direct lighting and the materials' own luminosity, replaces the
// layer's composite.
//
// The axis volumes persist across frames (staggered and iterative updates
// need them) until ReleaseFrameResources, as does the cells' bounce. The
// bounce is held per light-cache texel; an octree built again lists its
// cells at other texels, so each frame first carries the bounce to the
// texels the cells hold now, through a copy of the last frame's cell map.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class RenderTarget;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderLayer;
class TriangleOctreeNode;

class VoxelGlobalIlluminationNode
    : public Scenegraph::WithParameters<VoxelGlobalIlluminationNode, Scenegraph::BaseNode> {
public:
    static constexpr int32_t kDirections = 6;
    static constexpr uint32_t kMinResolution = 64;
    static constexpr uint32_t kMaxResolution = 256;
    static constexpr const char* kEffectName = "VoxelGlobalIlluminationShader.fx";
    static constexpr const char* kAdvectXEffectName = "VoxelGlobalIlluminationAdvectX.fx";
    static constexpr const char* kAdvectYEffectName = "VoxelGlobalIlluminationAdvectY.fx";

    // The side from which light arrives; it travels toward -d.
    static constexpr int32_t kDirectionTable[kDirections][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    // The slice axes of a direction: X directions lateral Y and up Z, Y
    // directions lateral X and up Z, Z directions lateral X and up Y.
    static void SliceAxes(const int32_t direction[3], int32_t lateral[3], int32_t up[3]);
    // The resolution used for a requested one: clamped to [64, 256] and
    // taken down to 64, 128 or 256, so that a voxel covers whole octree
    // cells (256 / R per edge).
    static uint32_t UsableResolution(uint32_t requested);

    class Job : public RenderJob {
    public:
        explicit Job(VoxelGlobalIlluminationNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 7000000; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        VoxelGlobalIlluminationNode* m_node; // the owner; cleared before it goes
    };

    VoxelGlobalIlluminationNode();
    ~VoxelGlobalIlluminationNode() override;
    VoxelGlobalIlluminationNode(const VoxelGlobalIlluminationNode&) = delete;
    VoxelGlobalIlluminationNode& operator=(const VoxelGlobalIlluminationNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Gives back the axis volumes and the cells' bounce.
    void ReleaseFrameResources() override;
    // "Objects", "Triangle Octree", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Execute(RenderContext* context, RenderManager* manager);

    // The "Shader" property's effect; null returns to the built-in one.
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffectInUse() const;
    // All ones without "Objects" links; else bit (index mod 32) of every
    // frame element whose node, or its parent, is linked.
    uint32_t AffectingObjectMask(RenderManager* manager);

    // The frame's steps, public for tests: the propagation of an injected
    // volume along a direction into a new volume (one blur-and-attenuate
    // step per slice), and the two updates of axis volume k.
    static D3D11::VolumeTexture* Propagate(RenderContext* context, BaseShader* advectX, BaseShader* advectY,
                                           D3D11::VolumeTexture* injection, uint32_t resolution,
                                           const int32_t direction[3]);
    // The six directions' propagation at once from an injection of R x R x
    // 6R (direction k at depth k R) into six new volumes; false (nothing
    // made) without the effect's step or resources.
    static bool PropagateAll(RenderContext* context, BaseShader* advectY, D3D11::VolumeTexture* injection,
                             uint32_t resolution, D3D11::VolumeTexture* volumes[kDirections]);
    void SweepUpdate(RenderContext* context, TriangleOctreeNode* octree, int32_t k);
    // The sweep update of all six axis volumes in one injection and one
    // sweep; false (nothing done) where that is not possible (R 256, an
    // effect without the passes).
    bool SweepAllUpdate(RenderContext* context, TriangleOctreeNode* octree);
    void IterativeUpdate(RenderContext* context, TriangleOctreeNode* octree, int32_t k);

    D3D11::VolumeTexture* GetAxisVolume(int32_t k) const { return m_axisVolumes[k]; }
    D3D11::RenderTarget* GetCellBounce() const { return m_cellBounce; }
    uint32_t GetResolution() const { return m_resolution; }

    Scenegraph::NodeInput m_triangleOctree;
    Scenegraph::NodeInput m_objects;
    Scenegraph::Envelope m_previousFrameBlend;
    Scenegraph::Envelope m_emissiveSurfaceIntensityScale;
    Scenegraph::Envelope m_indirectIlluminationScale;
    Scenegraph::Envelope m_directIlluminationScale;
    uint32_t m_requestedResolution = 128;
    bool m_iterative = false;
    bool m_stagger = false;
    bool m_ambientOcclusionOnly = false;
    uint32_t m_staggerIndex = 0;

private:
    void MainPass(RenderContext* context, RenderManager* manager, RenderLayer* layer, TriangleOctreeNode* octree);
    // The main layer: the first deferred layer that is not a light cache.
    RenderLayer* MainLayer(RenderManager* manager, TriangleOctreeNode* octree);
    void Output(RenderContext* context, RenderManager* manager, RenderLayer* layer, D3D11::RenderTarget* screenSum);
    // One gather technique over the screen's sum, then over the cells' sum
    // (the texels of `cells`, the light cache's cell mask, when given).
    void GatherOver(RenderContext* context, BaseShader* effect, RenderLayer* layer, RenderLayer& cacheLayer,
                    D3D11::RenderTarget* positions, const char* technique, D3D11::RenderTarget* screenSum,
                    D3D11::RenderTarget* cellSum, D3D11::DepthStencil* cells);
    // Moves the cells' bounce to the texels the octree's cells hold this
    // frame, found through the cell map kept from the last frame (over the
    // texels of the cell mask when given).
    void CarryCellBounce(RenderContext* context, TriangleOctreeNode* octree, D3D11::RenderTarget* positions,
                         D3D11::DepthStencil* cells);
    // Keeps a copy of the octree's cell map (its brick index volume and its
    // cells' light-cache texels) for the next frame's carry.
    void KeepCellMap(TriangleOctreeNode& octree);
    // The light cache's cell mask, drawn again when the octree was built
    // again or the cells' positions target or the effect changed; null
    // without it (the atlas passes then shade every texel).
    D3D11::DepthStencil* CellMask(RenderContext* context, TriangleOctreeNode* octree, D3D11::RenderTarget* positions);

    BaseShader* m_effect = nullptr; // the "Shader" property's; not owned
    Core::Ref<Job> m_job;
    D3D11::VolumeTexture* m_axisVolumes[kDirections] = {};
    // The bounce each light-cache cell sends (borrowed, the light cache's
    // size); 0 until the first frame has gathered.
    D3D11::RenderTarget* m_cellBounce = nullptr;
    // The octree's cell map when m_cellBounce was gathered (borrowed copies).
    D3D11::VolumeTexture* m_bounceBricks = nullptr;
    D3D11::Texture* m_bounceTexels = nullptr;
    uint64_t m_bounceBuild = 0; // the octree build the copies are of (0: none)
    // The cell mask (borrowed) and what it was drawn from.
    struct CellMaskKey {
        const void* positions = nullptr;
        const void* effect = nullptr;
        uint64_t build = 0;
    };
    D3D11::DepthStencil* m_cellMask = nullptr;
    CellMaskKey m_cellMaskKey;
    uint32_t m_resolution = 128;
};

inline constexpr Scenegraph::Parameter<VoxelGlobalIlluminationNode> kVoxelGlobalIlluminationNodeParameters[] = {
        {&VoxelGlobalIlluminationNode::m_previousFrameBlend, "Previous Frame Blend"},
        {&VoxelGlobalIlluminationNode::m_emissiveSurfaceIntensityScale, "Emissive Surface Intensity Scale", "1"},
        Scenegraph::Parameter<VoxelGlobalIlluminationNode>{&VoxelGlobalIlluminationNode::m_directIlluminationScale,
                                                           "Direct Illumination Scale", "1"}
                .Feeds("DIRECTILLUMINATIONSCALE"),
        Scenegraph::Parameter<VoxelGlobalIlluminationNode>{&VoxelGlobalIlluminationNode::m_indirectIlluminationScale,
                                                           "Indirect Illumination Scale", "1"}
                .Feeds("INDIRECTILLUMINATIONSCALE"),
};
constexpr const auto& ParametersOf(const VoxelGlobalIlluminationNode*)
{
    return kVoxelGlobalIlluminationNodeParameters;
}

} // namespace Tessarine::Fwd
