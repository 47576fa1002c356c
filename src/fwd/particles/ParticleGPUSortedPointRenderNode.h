#pragma once
// The point renderer: every live particle of its system drawn as a
// camera-facing (or oriented) textured sprite or a single-pixel point,
// sorted back to front on the GPU. Each frame its main pass turns the
// particle buffers into render records ("GenerateRenderParticles": size
// curve, size and brightness randomisation, sprite-sheet frame, depth of
// field, motion fade), culls them against the view, bins them by view
// distance into depth cells (4096 per 1024 estimated particles, at most
// 262,144), optionally sorts inside each cell, and draws the survivors with
// one indirect draw; no count is read back. It also draws into shadow maps
// (pass -7) and builds the frame-palette texture that picks sprite-sheet
// frames by colour.

#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "core/math/GradientCurve.h"
#include "core/math/Matrix44.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
struct LightRecord;
}

namespace Tessarine::Fwd {

class BaseGeometry;

class ParticleGPUSortedPointPreRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPUSortedPointPreRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPreRender) {}
};
class ParticleGPUSortedPointPostLightingRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPUSortedPointPostLightingRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostLighting) {}
};
class ParticleGPUSortedPointPostRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPUSortedPointPostRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostRender) {}
};

class ParticleGPUSortedPointRenderNode
    : public Scenegraph::WithParameters<ParticleGPUSortedPointRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleSortedPointRenderShader.fx";
    static constexpr uint32_t kPrime = 641;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPURenderNode::kTypeId, kPrime);
    static constexpr uint32_t kRecordSize = 52;
    static constexpr uint32_t kDofLevels = 16;
    static constexpr uint32_t kVolumeShadowSize = 128;
    static constexpr uint32_t kVolumeShadowSlices = 32;
    static constexpr uint32_t kMaxCells = 262144;
    static constexpr uint32_t kCellsPer1024 = 4096;
    enum GeometryType : int32_t { kSinglePixelPoints = 0, kSprites = 1 };

    ParticleGPUSortedPointRenderNode();
    ~ParticleGPUSortedPointRenderNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    bool WantsRenderPass(int32_t passType) override;
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void DrawPass(RenderContext* context, int32_t passType) override;
    void DrawShadowMap(RenderContext* context) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Null means the default texture; a new texture drops the frame palette.
    void SetTexture(D3D11::Texture* texture);
    D3D11::Texture* GetTexture() const { return m_texture; }
    // The frame's parameters into the active effect.
    void SetShaderParameters(RenderContext* context);
    // Builds the frame-palette texture when texture animation has at least
    // two frames (nothing while one is held).
    void GenerateFramePaletteLookupTexture(RenderContext* context);
    // Builds the depth-of-field volume: 16 levels of the particle texture,
    // each zoomed out and blurred more (nothing while one is held).
    void GenerateDofTexture(RenderContext* context);
    D3D11::VolumeTexture* GetDofTexture() const { return m_dofTexture; }
    // The depth-of-field texture's edge: the setting within 8..256, a
    // multiple of 8.
    uint32_t GetDofTextureEdge() const;

    // Draws the particles as sprites into the colour targets (no depth),
    // with "Particle Alpha" x alphaScale and the billboard matrix turning
    // every sprite's offset, sorted back to front while sorting is on; with
    // velocities, also their scaled screen-space motion into the velocity
    // targets. For nodes that drive a point renderer themselves.
    void RenderPointsToTargets(RenderContext* context, D3D11::RenderTarget* const* colourTargets,
                               uint32_t colourCount, D3D11::RenderTarget* const* velocityTargets,
                               uint32_t velocityCount, bool withVelocities, float alphaScale,
                               float velocityOutputScale, const Core::Matrix44& billboard);

    // Splats the particles into the slices of a volume: each sprite (as
    // RenderPointsToTargets draws it) goes into its own slice, the one its
    // centre's clip depth (-1..1 across the volume) falls in, and f slices
    // on either side, f = "Particle Size" rounded up (0.01 and more counts);
    // alpha falls off across the 2f + 1 slices. Drawn in batches of at most
    // kVolumeSliceBatch slices. With velocities (and a velocity volume) the
    // sprites' scaled clip-space motion goes into the velocity volume as a
    // second target. The context's view and projection map the volume's box
    // to clip space. For nodes that drive a point renderer themselves.
    static constexpr int32_t kVolumeSliceBatch = 5;
    void RenderPointsToVolume(RenderContext* context, D3D11::VolumeTexture* volume,
                              D3D11::VolumeTexture* velocityVolume, bool withVelocities, float alphaScale,
                              float velocityOutputScale, const Core::Matrix44& billboard);
    // The slice spread f of "Particle Size" for RenderPointsToVolume.
    static int32_t VolumeSliceSpread(float particleSize);

    // Depth-of-field sprites for the bokeh blur: every covered pixel of a
    // sprite in front of the layer's opaque depth appends one 16-byte
    // record (pixel x | y << 16; view depth | blur << 16 as halves; the
    // linear colour x 10 as packed halves). A buffer of width x height x 2
    // records (the layer depth's size) with the count in its counter,
    // borrowed from the render-target cache for the caller to give back;
    // null without particles, effect, technique or a readable depth.
    D3D11::StructuredBuffer* GenerateParticleDofSprites(RenderContext* context);

    // The light whose volumetric shadow the renderer computes: the first of
    // the frame's lights without "Lights" links, else the first linked one;
    // null for none.
    const Scenegraph::LightRecord* ChooseShadowLight(const RenderContext* context) const;
    // The particles' density seen from the light, in 32 slices of 128 x 128,
    // walked into the light reaching each slice; the main pass then draws
    // the particles lit by it.
    void ComputeVolumetricShadow(RenderContext* context, const Scenegraph::LightRecord& light);
    D3D11::VolumeTexture* GetVolumeShadowTexture() const { return m_volumeShadow; }
    // Multiplies the volumetric shadow onto the ground plane y = -0.1 below
    // the particles (the draw of the effect element Render adds while
    // volumetric shadows and cast shadows are set); false when there is
    // nothing to draw.
    bool ApplyVolumeShadow(RenderContext* context);

    // The depth cells for an estimated count: 4096 per started 1024
    // particles, at most 262,144.
    static uint32_t DepthCellsFor(uint32_t estimatedParticles);
    // The clamped sprite-sheet settings SetShaderParameters uploads.
    struct SheetSettings {
        uint32_t framesX = 1, framesY = 1, frames = 1, endFrame = 1, loopFrame = 0;
    };
    SheetSettings GetSheetSettings() const;

    // The render records of the frame, generated into a borrowed buffer of
    // capacity records whose hidden counter holds their number (tests and
    // the drawing read it). The caller gives the buffer back with
    // ReturnRecords. Null without particles or effect. For the main pass,
    // with soft depth clipping records fade by the current layer's depth
    // over a single view, and a single rendered emitter's slots are visited
    // from its list; shadow maps visit every slot.
    D3D11::StructuredBuffer* GenerateRecords(RenderContext* context, bool mainPass = true);
    // The shared start of the draws driven by other nodes: the effect (null:
    // nothing to draw), the system's world, the frame's parameters, the
    // alpha scale, billboard and velocity scale. EndDrivenDraw resets the
    // billboard; the caller keeps the context's matrices.
    BaseShader* BeginDrivenDraw(RenderContext* context, float alphaScale, float velocityOutputScale,
                                const Core::Matrix44& billboard);
    static void EndDrivenDraw(BaseShader* effect);
    void ReturnRecords(D3D11::StructuredBuffer* records);

    // An image-producing node whose texture replaces the particle texture.
    ImageNodeInput m_imageNode{"Image Node", 1};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};

    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleXScale;
    Scenegraph::Envelope m_particleYScale;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_shadowParticleSize;
    Scenegraph::Envelope m_shadowParticleAlpha;
    Scenegraph::Envelope m_blurMipLevels;
    Scenegraph::Envelope m_dofAmount;
    Scenegraph::Envelope m_scaleOverTime;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_rotation;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_screenSizeMin;
    Scenegraph::Envelope m_screenSizeMax;
    Scenegraph::Envelope m_randomiseDofAmount;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_curvature;
    Scenegraph::Envelope m_motionBlurAmount;
    Scenegraph::Envelope m_textureAnimationRate;
    Scenegraph::Envelope m_textureAnimationEndFrame;
    Scenegraph::Envelope m_textureAnimationLoopFrame;
    Scenegraph::Envelope m_volumetricShadowAlpha;
    Scenegraph::Envelope m_particleUseAmount;

    // Particle size over normalised age ("Size Curve"): every key (1, 1),
    // one key in use, until a node type sets it.
    Core::GradientCurve m_sizeCurve;

    int32_t m_castShadows = 1;
    int32_t m_lit = 1;
    int32_t m_sortParticles = 1;
    int32_t m_improvedSortAccuracy = 0;
    int32_t m_blendMode = 0;
    int32_t m_mipmapEnabled = 0;
    int32_t m_localLightingEnabled = 0;
    int32_t m_dofTextureSize = 32;
    int32_t m_volumetricShadows = 0;
    int32_t m_softDepthClipping = 0;
    int32_t m_textureStartFrameMode = 1;
    int32_t m_chooseFrameByBestFit = 0;
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_renderGeometryType = kSprites;
    int32_t m_sizeLimitsInPixels = 0;
    int32_t m_pixelAlignOutput = 0;
    int32_t m_rotationFollowsDirection = 0;
    int32_t m_alignment = 0;
    int32_t m_scaleAlphaMode = 0;
    int32_t m_scaleOverTimeMode = 0;

    ParticleDepthSorter m_depthSorter;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUSortedPointRenderNode"; }
    void PrepareRenderDefaults() override;
    void AfterRender(RenderContext* context, RenderManager* manager) override;

private:
    // Nothing to draw: no particles, invisible or nothing used.
    bool IsDrawable() const;
    // The records one cull keeps (in draw order when sorted) and the
    // buffers borrowed for them.
    struct CulledRecords;
    // The culled (and sorted) records of one view drawn with the technique.
    void DrawView(RenderContext* context, BaseShader* effect, const char* technique, D3D11::StructuredBuffer* records,
                  D3D11::RawBuffer* recordCount, D3D11::StructuredBuffer* viewDistance, bool sorting);
    // Culls the list's records against PROJECTION and PROJECTION2 (a record
    // goes when it lies outside both), then sorts the kept ones when asked;
    // what the list held before goes back first. False when nothing could
    // be borrowed.
    bool CullRecords(RenderContext* context, BaseShader* effect, bool sorting, CulledRecords& list);
    // Draws the list's kept records with the technique and the context's
    // matrices.
    void DrawCulled(RenderContext* context, BaseShader* effect, const char* technique, const CulledRecords& list);
    static void ReturnCulled(CulledRecords& list);
    const char* ChooseTechnique() const;
    void ReleaseFramePalette();
    void ReleaseDofTexture();
    void ReleaseVolumeShadow();
    D3D11::Texture* GetDrawTexture() const;

    BaseShader* m_ownShader = nullptr;       // one reference on the class's effect
    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the shared white texture
    D3D11::Texture* m_texture = nullptr;     // not owned
    D3D11::Texture* m_framePalette = nullptr; // borrowed from the render-target cache
    D3D11::StructuredBuffer* m_recordViewDistance = nullptr; // borrowed with the records
    D3D11::VolumeTexture* m_dofTexture = nullptr;            // borrowed from the render-target cache
    D3D11::VolumeTexture* m_volumeShadow = nullptr;          // borrowed; held until the next post-lighting job
    Core::Matrix44 m_viewToVolumeShadow;
    Core::Matrix44 m_volumeShadowBounds;
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the class's unit quad
    float m_volumeShadowRange = 0.0f;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_sortedDispatchArguments;
};

using ParticleGPUSortedPointRenderNodeParameter = Scenegraph::Parameter<ParticleGPUSortedPointRenderNode>;
inline constexpr ParticleGPUSortedPointRenderNodeParameter kParticleGPUSortedPointRenderNodeParameters[] = {
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_particleSize, "Particle Size",
                                                  "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_particleXScale,
                                                  "Particle X Scale", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_particleYScale,
                                                  "Particle Y Scale", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_particleAlpha, "Particle Alpha",
                                                  "1"}
                .Feeds("PARTICLEALPHA"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_visible, "Visible", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_particleUseAmount,
                                                  "Particle Use Amount", "1"}
                .Feeds("FRACTIONTOUSE")
                .Range(0.0f, 1.0f),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_shadowParticleSize,
                                                  "Shadow Particle Size", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_shadowParticleAlpha,
                                                  "Shadow Particle Alpha", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_blurMipLevels, "Blur Mip Levels",
                                                  "3"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_dofAmount, "Dof Amount"}.Feeds(
                "DOFAMOUNT"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_scaleOverTime, "Scale Over Time"}
                .Feeds("SCALEWITHFADEAMOUNT"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_rotation, "Rotation"}.Feeds(
                "POINTROTATION"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_rotationRandomness,
                                                  "Rotation Randomness"}
                .Feeds("ROTATIONRANDOMNESS"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_sizeRandomness,
                                                  "Size Randomness"}
                .Feeds("SIZERANDOMISATION"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_screenSizeMin,
                                                  "Screen Size Min"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_screenSizeMax, "Screen Size Max",
                                                  "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_randomiseDofAmount,
                                                  "Randomise Dof Amount"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_depthBias, "Depth Bias"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_curvature, "Curvature", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_motionBlurAmount,
                                                  "Motion Blur Amount"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_textureAnimationRate,
                                                  "Texture Animation Rate"}
                .Feeds("TEXTUREANIMATIONRATE"),
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_volumetricShadowAlpha,
                                                  "Volumetric Shadow Alpha", "1"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_textureAnimationEndFrame,
                                                  "Texture Animation End Frame"},
        ParticleGPUSortedPointRenderNodeParameter{&ParticleGPUSortedPointRenderNode::m_textureAnimationLoopFrame,
                                                  "Texture Animation Loop Frame"},
};
constexpr const auto& ParametersOf(const ParticleGPUSortedPointRenderNode*)
{
    return kParticleGPUSortedPointRenderNodeParameters;
}

} // namespace Tessarine::Fwd
