#pragma once
// The height-map generator root: turns its modelling tree into a terrain.
// Its pre job samples the generated distance function over a square window
// of the ground plane (W x H texels; texel (i, j) at ((i / W x 2 - 1) x
// scale, 0, (j / H x 2 - 1) x scale) in the node's frame, scale being
// "Heightmap Scale") into a height map with a min/max mip chain, a colour
// map, a normal map and a lighting map (light term, ambient occlusion and
// the bent value of the normal); the terrain is a tessellated plane
// displaced by the height map, drawn into the G-buffer (or forward lit).
// With a G-buffer pass two more jobs follow the G-buffer: the shading job
// recolours the near terrain per pixel from the field, and the shadow job
// marches from every pixel of the layer over the height map toward the
// first light and writes the result as the layer's baked shadows (1 lit).
//
// The window follows the node linked to "Focus Mover" in steps of 8
// texels. With "Always Regenerate" off the maps are shifted by the step
// (along either axis of the window) and only the uncovered band, widened
// by 32 texels, is sampled again; a shift of a whole window rebuilds them.
// Grid sizes are used within 16..8192 (and the device's texture limit).

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class MeshingHeightmapGeneratorJob;
class NoiseTextures;
class RenderLayer;
class RenderManager;

class MeshingHeightmapGeneratorNode
    : public Scenegraph::WithParameters<MeshingHeightmapGeneratorNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 2351;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 5000000;
    static constexpr int32_t kPostPriority = 5000000;
    static constexpr int32_t kShadowPriority = 500;
    static constexpr int32_t kShadingPriority = 0;
    static constexpr uint32_t kMinGridSize = 16;
    static constexpr uint32_t kMaxGridSize = 8192;
    static constexpr int32_t kFocusStep = 8;
    static constexpr int32_t kBandMargin = 32;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1, kShadowJob = 2, kShadingJob = 3 };
    enum Map : int32_t { kHeightMap = 0, kColourMap, kNormalMap, kLightingMap, kMapCount };

    MeshingHeightmapGeneratorNode();
    ~MeshingHeightmapGeneratorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job's work: the maps of this frame.
    void GenerateMaps(RenderContext* context);
    // The draw callback's work for pass types 0, 3 and -5.
    void RenderHeightmapGeometry(RenderContext* context, int32_t passType);
    void SetHeightmapParameters(RenderContext* context, BaseShader* shader);
    // The shadow job: the terrain's shadows over the first layer, written
    // into its baked-shadow target.
    void RenderHeightmapShadows(RenderContext* context, RenderManager* manager);
    // The shading job: the first layer's G-buffer colour with the near
    // terrain recoloured per pixel, replacing the layer's colour target.
    void RenderHeightmapShading(RenderContext* context, RenderManager* manager);
    static int32_t GetJobPriority(JobKind kind);

    // The world position of texel (i, j) (height 0), and back.
    Core::Vector3 TexelToWorld(int32_t i, int32_t j) const;
    void WorldToTexel(const Core::Vector3& p, int32_t& i, int32_t& j) const;
    // A grid size as it is used: within 16..8192 and the device's limit.
    static uint32_t ClampGridSize(uint32_t size);
    // Mip levels of the height map: 1 + the halvings of the width until it
    // is at most 128.
    static uint32_t MipLevels(uint32_t width);
    // A focus texel rounded toward zero to a step.
    static int32_t RoundToStep(int32_t texel) { return texel / kFocusStep * kFocusStep; }

    // ---- settings (the document's)
    uint32_t m_gridWidth = 4096;
    uint32_t m_gridHeight = 4096;
    float m_hemisphereColour0[4] = {1, 1, 1, 1};
    float m_hemisphereColour1[4] = {1, 1, 1, 1};
    uint8_t m_alwaysRegenerate = 0;
    TessarineResource::MaterialParameters m_material;

    Scenegraph::Envelope m_heightmapScale;
    Scenegraph::Envelope m_tessellationDistanceScale;
    Scenegraph::Envelope m_maxTessellation;
    Scenegraph::Envelope m_shaderLodDistance;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_renderContoursBlend;
    Scenegraph::Envelope m_contourSpacing;
    Scenegraph::Envelope m_constantColourBlend;

    Scenegraph::NodeInput m_focusMover{"Focus Mover", 1};
    Scenegraph::NodeInput m_materialInput{"Material", 1};

    // ---- state (for inspection)
    D3D11::Texture* GetHeightMap() const { return m_heightMap.Get(); }
    D3D11::RenderTarget* GetMap(int32_t map) const { return map > kHeightMap && map < kMapCount ? m_maps[map] : nullptr; }
    int32_t GetFocusX() const { return m_focusX; }
    int32_t GetFocusY() const { return m_focusY; }
    // Texel rows and columns sampled by the last GenerateMaps (W x H on a
    // full rebuild, 0 when the maps were reused unchanged).
    uint64_t GetLastSampledTexels() const { return m_lastSampledTexels; }

private:
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);
    bool AllocateMaps(uint32_t w, uint32_t h);
    // Each map shifted by (dx, dy) texels.
    void ReprojectMaps(RenderContext* context, BaseShader* shader, int32_t dx, int32_t dy);
    // The height and colour maps, then the lighting and normal maps, over
    // the rectangle (x, y, width, height) of texels; the mips over all.
    void SampleRegion(RenderContext* context, BaseShader* shader, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
    void GenerateMips(RenderContext* context, BaseShader* shader);
    void GiveBackMaps();
    // What the shadow and shading jobs share: the first layer when they can
    // run, its targets and the maps bound, the context's object index made
    // the terrain's (saved in savedIndex); null when they cannot.
    RenderLayer* BeginScreenJob(RenderContext* context, RenderManager* manager, int32_t& savedIndex);
    void EndScreenJob(RenderContext* context, int32_t savedIndex);

    Core::Ref<MeshingHeightmapGeneratorJob> m_preRender;
    Core::Ref<MeshingHeightmapGeneratorJob> m_postRender;
    Core::Ref<MeshingHeightmapGeneratorJob> m_shadowJob;
    Core::Ref<MeshingHeightmapGeneratorJob> m_shadingJob;
    Core::Ref<BaseGeometry> m_plane;
    Core::Ref<D3D11::Texture> m_heightMap;
    uint32_t m_heightMipLevels = 0;
    D3D11::RenderTarget* m_maps[kMapCount] = {}; // colour, normal, lighting (slot 0 unused)
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    int32_t m_focusX = 0;
    int32_t m_focusY = 0;
    int32_t m_elementIndex = 0;
    // The material colour the terrain's element was drawn with this frame.
    float m_elementColour[4] = {1, 1, 1, 1};
    float m_storedTime = 0.0f;
    uint64_t m_lastSampledTexels = 0;
};

inline constexpr Scenegraph::Parameter<MeshingHeightmapGeneratorNode> kMeshingHeightmapGeneratorNodeParameters[] = {
        {&MeshingHeightmapGeneratorNode::m_heightmapScale, "Heightmap Scale", "10.0"},
        {&MeshingHeightmapGeneratorNode::m_tessellationDistanceScale, "Tessellation Distance Scale", "0.25"},
        {&MeshingHeightmapGeneratorNode::m_maxTessellation, "Max Tessellation", "16.0"},
        {&MeshingHeightmapGeneratorNode::m_shaderLodDistance, "Shader LOD Distance", "2.5"},
        {&MeshingHeightmapGeneratorNode::m_visible, "Visible", "1"},
        {&MeshingHeightmapGeneratorNode::m_renderContoursBlend, "Render Contours Blend"},
        {&MeshingHeightmapGeneratorNode::m_contourSpacing, "Contour Spacing", "1"},
        {&MeshingHeightmapGeneratorNode::m_constantColourBlend, "Constant Colour Blend"},
        Scenegraph::ListedBlock<MeshingHeightmapGeneratorNode, &MeshingHeightmapGeneratorNode::m_material>(),
};
constexpr const auto& ParametersOf(const MeshingHeightmapGeneratorNode*)
{
    return kMeshingHeightmapGeneratorNodeParameters;
}

} // namespace Tessarine::Fwd
