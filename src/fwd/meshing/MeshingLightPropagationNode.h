#pragma once
// The light-propagation root: its modelling tree is not drawn but used as
// a medium that absorbs light for the rest of the scene. Every frame (a
// job after the G-buffer pass) the field is sampled into a distance volume
// over the grid box, the points of a linked point cache are splatted into
// a point volume (their material's luminosity times their colour, plus the
// light gathered at them; where points share a voxel each channel keeps
// its largest value), and that light is swept slice by slice along the
// grid's +z axis into a coloured volume of propagated light: each slice
// gathers the previous one over 5 x 5 texels and is absorbed by the
// field's density, saturate(-distance x "Depth Alpha Scale"). Then, in the
// deferred light loop of every layer the node was drawn in, each lit
// sample inside the grid box blends its light towards the propagated
// light times "Brightness" by "Subsurface Blend".
//
// The grid box is the "Bounding Box" node's unit box, else the node's own.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BoundingBoxDrawer;
class LightingRenderJob;
class MeshingLightPropagationLightingJob;
class MeshingLightPropagationPreRender;
class NoiseTextures;
class PointCacheSource;
class RenderLayer;
class RenderManager;

class MeshingLightPropagationNode
    : public Scenegraph::WithParameters<MeshingLightPropagationNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 2467;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 600;
    static constexpr int32_t kLightingPriority = 25000;
    static constexpr int32_t kMinShadowSize = 64;
    static constexpr int32_t kMaxShadowSize = 1024;
    static constexpr int32_t kMinShadowSlices = 32;
    static constexpr int32_t kMaxShadowSlices = 512;
    static constexpr uint32_t kMaxTileGroups = 4194304;
    static constexpr uint32_t kMaxPoints = 16777216;

    MeshingLightPropagationNode();
    ~MeshingLightPropagationNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre-render job's work: the distance volume, the point volume and
    // the sweep into the shadow volume.
    void GenerateDistanceFieldVolume(RenderContext* context, RenderManager* manager);
    // The lighting job's work for one layer.
    void ApplyLighting(RenderContext* context, RenderManager* manager, RenderLayer* layer);

    // The linked enabled procedural root, else this node.
    MeshingBaseRootNode* GetEffectiveRoot() const;
    // The last "Point Cache" link that is a point cache, else null.
    const PointCacheSource* GetPointCache() const;
    // The "Bounding Box" node's world, else the node's own.
    Core::Matrix44 GetGridMatrix() const;
    // The document's sizes as the root uses them.
    static int32_t ClampShadowSize(int32_t size);
    static int32_t ClampShadowSlices(int32_t slices);

    void SetRenderShader(BaseShader* shader);
    BaseShader* GetRenderShader() const;
    // The lighting job and the layers it applies to this frame.
    LightingRenderJob* GetLightingJob() const;

    // ---- settings (the document's)
    int32_t m_shadowResolution = 128; // width and height of the volumes
    int32_t m_shadowDepth = 128;
    float m_colour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {1, 1, 1, 1};

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::NodeInput m_pointCache{"Point Cache", 1};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_depthAlphaScale;
    Scenegraph::Envelope m_shadowAbsorb;
    Scenegraph::Envelope m_shadowScatter;
    Scenegraph::Envelope m_shadowAreaScale;
    Scenegraph::Envelope m_errorOffset;
    Scenegraph::Envelope m_subsurfaceBlend;

    // ---- state (for inspection)
    D3D11::VolumeTexture* GetDistanceVolume() const { return m_distanceVolume; }
    D3D11::VolumeTexture* GetShadowVolume() const { return m_shadowVolume; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }

private:
    // The sweep's point volume from the point cache; null without one.
    D3D11::VolumeTexture* SplatPoints(RenderContext* context, RenderManager* manager, BaseShader* render,
                                      uint32_t size, uint32_t depth);

    Core::Ref<MeshingLightPropagationPreRender> m_preRender;
    Core::Ref<MeshingLightPropagationLightingJob> m_lightingJob;
    Core::Ref<BaseShader> m_renderShader;      // the document's
    Core::Ref<BaseShader> m_classRenderShader; // one reference on the shared one
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    Core::Ref<BaseGeometry> m_pointGeometry;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
    D3D11::VolumeTexture* m_distanceVolume = nullptr;  // borrowed for the frame
    D3D11::VolumeTexture* m_shadowVolume = nullptr;    // borrowed for the frame
    D3D11::VolumeTexture* m_blurredShadow = nullptr;   // a slot nothing fills
    Core::Matrix44 m_gridToWorld;
};

inline constexpr Scenegraph::Parameter<MeshingLightPropagationNode> kMeshingLightPropagationNodeParameters[] = {
        {&MeshingLightPropagationNode::m_visible, "Visible", "1.0"},
        {&MeshingLightPropagationNode::m_brightness, "Brightness", "1.0"},
        {&MeshingLightPropagationNode::m_depthAlphaScale, "Depth Alpha Scale", "20"},
        {&MeshingLightPropagationNode::m_shadowAbsorb, "Shadow Absorb", "0.5"},
        {&MeshingLightPropagationNode::m_shadowScatter, "Shadow Scatter", "0.3"},
        {&MeshingLightPropagationNode::m_shadowAreaScale, "Shadow Area Scale", "1"},
        {&MeshingLightPropagationNode::m_errorOffset, "Error Offset"},
        {&MeshingLightPropagationNode::m_subsurfaceBlend, "Subsurface Blend", "0.7"},
};
constexpr const auto& ParametersOf(const MeshingLightPropagationNode*)
{
    return kMeshingLightPropagationNodeParameters;
}

} // namespace Tessarine::Fwd
