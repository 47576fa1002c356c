#pragma once
// The volumetric tracer: renders its procedural tree (its own children, or
// those of the root linked to "Procedural Root") as a lit participating
// medium traced in screen space. The field is sampled in a camera-aligned
// grid, one coarse column per 8 x 8 output pixels and "Num Slices" slices
// from the camera to "Max Depth"; the depth spans where a column is near or
// inside the surface are refined at four times the screen resolution, and
// the fine spans are shaded at eight times the depth resolution and
// composited front to back into a half-resolution colour buffer, which the
// draw hook stretches over the render layer's lit image.
//
// The first two lights linked to "Lights" cast shadows: the same span
// technique run from each light (orthographic for directional lights,
// spherical for point lights, perspective for spots) is accumulated along
// the light's depth into a shadow volume; a quarter-size blurred copy of it
// lights the ambient term.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class MeshingVolumetricRendererJob;
class RenderManager;

class MeshingVolumetricRendererNode
    : public Scenegraph::WithParameters<MeshingVolumetricRendererNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, 2477);
    static constexpr int32_t kJobPriority = 5000000;
    static constexpr uint32_t kMaxLights = 2;
    static constexpr int32_t kMinSlices = 8;
    // Spans dispatched at once, one group each.
    static constexpr uint32_t kMaxSpanGroups = 4194304;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1 };

    struct LightSlot {
        Core::Matrix44 view;
        Core::Matrix44 projection;
        int32_t type = -1;
        D3D11::VolumeTexture* shadow = nullptr;  // borrowed
        D3D11::VolumeTexture* blurred = nullptr; // borrowed
    };

    MeshingVolumetricRendererNode();
    ~MeshingVolumetricRendererNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job: shadows, then the traced colour buffer.
    void Trace(RenderContext* context);
    void GenerateLightShadows(RenderContext* context);
    void GenerateDistanceFieldVolume(RenderContext* context, uint32_t tx, uint32_t ty, uint32_t slices);
    // One light's shadow volume, seen through the context's view and
    // projection (null without a device or shader).
    D3D11::VolumeTexture* GenerateDistanceFieldVolumeShadow(RenderContext* context, int32_t lightType);
    // The quarter-size blurred copy of a shadow volume (null when the render
    // effect cannot downsample).
    D3D11::VolumeTexture* DownsampleBlurShadows(RenderContext* context, D3D11::VolumeTexture* shadow);
    // The draw hook's work: the traced colour over the layer's lit image.
    void RenderToScreen(RenderContext* context, RenderManager* manager);

    // The slice count used: "Num Slices", at least 8.
    uint32_t GetSliceCount() const;
    // The light projection of a slot: orthographic for directional lights,
    // else perspective with the light's cone angle.
    Core::Matrix44 LightProjection(int32_t lightType, float coneAngleDegrees) const;
    // The grid-to-world matrix: the "Bounding Box" node's world, else the
    // node's own.
    Core::Matrix44 GetGridMatrix() const;
    Scenegraph::BaseNode* GetEffectiveRoot() const;

    void SetRenderShader(BaseShader* shader);
    BaseShader* GetRenderShader() const;

    // ---- settings (the document's)
    int32_t m_numSlices = 128;
    int32_t m_shadowMapSize = 512;
    int32_t m_shadowMapSlices = 256;
    int32_t m_staticShadows = 0;
    float m_colour[4] = {1, 1, 1, 1};
    float m_ambientTintColour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {1, 1, 1, 1};
    // Keeps the last fine distance volume after the trace (for inspection).
    bool m_keepFineVolume = false;

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_maxDepth;
    Scenegraph::Envelope m_depthAlphaScale;
    Scenegraph::Envelope m_shadowAbsorb;
    Scenegraph::Envelope m_ambientAbsorb;
    Scenegraph::Envelope m_ambientIntensity;
    Scenegraph::Envelope m_shadowScatter;
    Scenegraph::Envelope m_shadowArea;
    Scenegraph::Envelope m_shadowMaxDistance;
    Scenegraph::Envelope m_errorTolerance;
    Scenegraph::Envelope m_coarseAlphaThreshold;
    Scenegraph::Envelope m_fineAlphaThreshold;

    // ---- state (for inspection)
    D3D11::VolumeTexture* GetRenderBuffer() const { return m_renderBuffer; }
    D3D11::VolumeTexture* GetFineVolume() const { return m_fineVolume; }
    const LightSlot& GetLightSlot(uint32_t i) const { return m_slots[i]; }
    bool UsesPointLights() const { return m_pointLights; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }

private:
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);
    // Spans counted in the counter buffer become the dispatch arguments.
    bool WriteSpanDispatch(RenderContext* context, BaseShader* shader, D3D11::StructuredBuffer* counter,
                           uint32_t capacity);
    // The span walk shared by the camera and the lights: level 0, coarse
    // spans and their refinement into a fine volume of 4w x 4h x depth
    // (borrowed; null on failure). spanStarts, when given, gets each fine
    // column's first span slice.
    D3D11::VolumeTexture* TraceSpans(RenderContext* context, BaseShader* shader, uint32_t w, uint32_t h, uint32_t depth,
                                     const char* level0, const char* spans, const char* refine, float threshold,
                                     D3D11::StructuredBuffer* counter, D3D11::StructuredBuffer* spanStarts);
    void ReleaseShadows();

    Core::Ref<MeshingVolumetricRendererJob> m_preRender;
    Core::Ref<MeshingVolumetricRendererJob> m_postRender;
    Core::Ref<BaseShader> m_renderShader;      // the document's
    Core::Ref<BaseShader> m_classRenderShader; // one reference on the shared one
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    NoiseTextures m_noiseTextures;
    LightSlot m_slots[kMaxLights];
    D3D11::VolumeTexture* m_renderBuffer = nullptr; // borrowed
    D3D11::VolumeTexture* m_fineVolume = nullptr;   // borrowed, kept when asked
    bool m_pointLights = false;
    Core::Matrix44 m_gridToWorld;
};

inline constexpr Scenegraph::Parameter<MeshingVolumetricRendererNode> kMeshingVolumetricRendererNodeParameters[] = {
        {&MeshingVolumetricRendererNode::m_visible, "Visible", "1.0"},
        {&MeshingVolumetricRendererNode::m_maxDepth, "Max Depth", "10.0"},
        {&MeshingVolumetricRendererNode::m_depthAlphaScale, "Depth Alpha Scale", "20"},
        {&MeshingVolumetricRendererNode::m_shadowAbsorb, "Shadow Absorb", "0.5"},
        {&MeshingVolumetricRendererNode::m_ambientAbsorb, "Ambient Absorb", "0.2"},
        {&MeshingVolumetricRendererNode::m_ambientIntensity, "Ambient Intensity", "0.2"},
        {&MeshingVolumetricRendererNode::m_shadowScatter, "Shadow Scatter", "0.3"},
        {&MeshingVolumetricRendererNode::m_shadowArea, "Shadow Area", "5"},
        {&MeshingVolumetricRendererNode::m_shadowMaxDistance, "Shadow Max Distance", "10.0"},
        {&MeshingVolumetricRendererNode::m_errorTolerance, "Error Tolerance"},
        {&MeshingVolumetricRendererNode::m_coarseAlphaThreshold, "Coarse Alpha Threshold", "4"},
        {&MeshingVolumetricRendererNode::m_fineAlphaThreshold, "Fine Alpha Threshold", "2"},
};
constexpr const auto& ParametersOf(const MeshingVolumetricRendererNode*)
{
    return kMeshingVolumetricRendererNodeParameters;
}

} // namespace Tessarine::Fwd
