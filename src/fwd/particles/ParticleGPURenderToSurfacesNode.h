#pragma once
// Particles painted onto the visible surfaces of chosen scene objects
// instead of drawn as sprites. Each frame the live particles are sorted
// into a 64 x 64 x 64 grid of cells spanning a bounds box (the linked
// "Bounds Node"'s local [-1, 1] cube, else the world's); a full-screen
// pass then visits every sample of each render layer that belongs to an
// affected object, rebuilds the surface point from the layer's G-buffer,
// and adds (or max-blends) the particles of that point's cell as textured
// discs in the surface's tangent plane into one of the layer's buffers:
// the composite (output target 0), the baked lighting (1) or the albedo
// (2). The renderer adds no render element: the painting runs inside its
// own post-lighting job. The grid volumes and the cell index buffer are
// borrowed for the frame and given back by the post-render job,
// ReleaseFrameResources, the next grid build and the destructor.

#include "core/math/Matrix44.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class RenderLayer;

class ParticleGPURenderToSurfacesPreRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPURenderToSurfacesPreRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPreRender) {}
};
// 5,000 for the baked-lighting and albedo targets (before lighting reads
// them), 6,000,000 for the composite.
class ParticleGPURenderToSurfacesPostLightingRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPURenderToSurfacesPostLightingRender(ParticleGPURenderNode* r)
        : ParticleGPURenderJob(r, kPostLighting)
    {
    }
    int32_t GetPriority() override;
};
class ParticleGPURenderToSurfacesPostRender final : public ParticleGPURenderJob {
public:
    explicit ParticleGPURenderToSurfacesPostRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostRender) {}
};

class ParticleGPURenderToSurfacesNode
    : public Scenegraph::WithParameters<ParticleGPURenderToSurfacesNode, ParticleGPUScreenRenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleRenderToSurfacesShader.fx";
    static constexpr uint32_t kGridSize = 64;
    static constexpr int32_t kMaxAffectedObjects = 1000;
    // Object indices that take part in the mask: 0 to 255.
    static constexpr int32_t kMaxObjectIndex = 256;
    enum OutputTarget : int32_t { kComposite = 0, kBakedShadow = 1, kAlbedo = 2 };
    enum ParticleBlendMode : int32_t { kAdditive = 0, kMax = 1 };

    ParticleGPURenderToSurfacesNode();
    ~ParticleGPURenderToSurfacesNode() override;

    // "Bounds Node", "Affected Object Nodes", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the jobs only: the renderer adds no element.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // The grid build, then the painting (DrawPass of pass 1).
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void ExecutePostRender(RenderContext* context, RenderManager* manager) override;
    // Pass 1 paints every render layer of the frame's manager in order.
    void DrawPass(RenderContext* context, int32_t passType) override;

    void SetShaderParameters(RenderContext* context);
    void SetTexture(D3D11::Texture* texture);
    D3D11::Texture* GetTexture() const { return m_texture; }
    // The grid's placement: [0, 1]^3 onto [-1, 1]^3, then the bounds
    // node's world matrix when one is linked.
    Core::Matrix44 GetGridToWorld() const;
    // The bits (object index mod 32) of the mesh elements of the linked
    // objects in the layer; all ones with nothing linked.
    uint32_t GetAffectedObjectMask(RenderManager* manager, int32_t layerId) const;

    D3D11::VolumeTexture* GetGridCountVolume() const { return m_gridCount; }
    D3D11::VolumeTexture* GetGridOffsetVolume() const { return m_gridOffset; }
    D3D11::StructuredBuffer* GetCellIndexBuffer() const { return m_cellIndices; }

    Scenegraph::NodeInput m_boundsNode{"Bounds Node", 1};
    Scenegraph::NodeInput m_affectedObjects{"Affected Object Nodes", kMaxAffectedObjects};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleXScale;
    Scenegraph::Envelope m_particleYScale;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_screenSizeMin;
    Scenegraph::Envelope m_screenSizeMax;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_motionBlurAmount;
    Scenegraph::Envelope m_textureAnimationRate;
    // Written every frame by the node type; no run-time step reads them.
    float m_scaleCoefficients[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    ParticleScreen::TextureAnimation m_animation;
    int32_t m_sizeLimitsInPixels = 0;
    int32_t m_pixelAlignOutput = 0;
    int32_t m_rotationFollowsDirection = 0;
    int32_t m_outputTarget = kComposite;
    int32_t m_particleBlendMode = kAdditive;
    // Never sorts: its (empty) index buffer is bound as SORTINDEXBUFFER.
    ParticleDepthSorter m_sorter;

protected:
    const char* GetLogSource() const override { return "ParticleGPURenderToSurfacesNode"; }
    void QueueJobs(RenderContext* context, RenderManager* manager) override;

private:
    bool BuildGrid(RenderContext* context, BaseShader* effect);
    void PaintLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer, BaseShader* effect);
    void BindGrid(BaseShader* effect) const;

    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the white texture
    D3D11::Texture* m_texture = nullptr;        // not owned
    Core::Matrix44 m_gridToWorld;
    Core::Matrix44 m_worldToGrid;
    D3D11::VolumeTexture* m_gridCount = nullptr;      // borrowed
    D3D11::VolumeTexture* m_gridOffset = nullptr;     // borrowed
    D3D11::StructuredBuffer* m_cellIndices = nullptr; // borrowed
    uint32_t m_frameCounter = 0;
};

using ParticleGPURenderToSurfacesNodeParameter = Scenegraph::Parameter<ParticleGPURenderToSurfacesNode>;
inline constexpr ParticleGPURenderToSurfacesNodeParameter kParticleGPURenderToSurfacesNodeParameters[] = {
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_particleSize, "Particle Size",
                                                 "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_particleXScale, "Particle X Scale",
                                                 "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_particleYScale, "Particle Y Scale",
                                                 "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_particleAlpha, "Particle Alpha",
                                                 "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_visible, "Visible", "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_rotationRandomness,
                                                 "Rotation Randomness"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_sizeRandomness, "Size Randomness"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_screenSizeMin, "Screen Size Min"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_screenSizeMax, "Screen Size Max",
                                                 "1"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_depthBias, "Depth Bias"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_motionBlurAmount,
                                                 "Motion Blur Amount"},
        ParticleGPURenderToSurfacesNodeParameter{&ParticleGPURenderToSurfacesNode::m_textureAnimationRate,
                                                 "Texture Animation Rate", "25"},
};
constexpr const auto& ParametersOf(const ParticleGPURenderToSurfacesNode*)
{
    return kParticleGPURenderToSurfacesNodeParameters;
}

} // namespace Tessarine::Fwd
