#pragma once
// "Sky Light": lights the scene from the environment around it. The sky is
// a number of sample directions spread cosine-weighted over the upper
// hemisphere (in the node's space, +y up); each direction gets an
// orthographic depth map of the shadow casters seen from the sky dome along
// it, the maps tiled into one depth atlas. The deferred renderer sums, for
// every lit sample, the environment's colour over the directions it faces
// that its map does not shadow (see the sky pass of DeferredLighting.fx).
//
// Directional maps accumulate over frames: each frame renders "renders per
// frame" more directions (64 on the first frame of a new atlas), wrapping
// over all of them, so with no more directions than that every map is
// renewed every frame. Without an environment the sky is white.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/system/Ref.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class DepthStencil;
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

class SkyLightNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 2179;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr uint32_t kMinDirections = 16;
    static constexpr uint32_t kFirstFrameRenders = 64;

    // Renders the next directions' shadow maps before the frame's passes.
    class ShadowMapJob : public RenderJob {
    public:
        explicit ShadowMapJob(SkyLightNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 100; }
        void Execute(RenderContext* context, RenderManager* manager) override;

    private:
        SkyLightNode* m_node;
    };

    SkyLightNode();
    ~SkyLightNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    void RenderShadowMaps(RenderContext* context, RenderManager* manager);
    // The document's effect in place of the built-in one (null: built-in).
    void SetEffect(BaseShader* effect);
    // N, at least 16; a change makes new directions and starts the atlas over.
    void SetNumDirections(uint32_t count);
    uint32_t GetNumDirections() const { return m_numDirections; }
    // The atlas grid: columns and rows grow in turn, columns first, until
    // they hold every direction.
    static void AtlasGrid(uint32_t directions, uint32_t& columns, uint32_t& rows);
    const std::vector<Core::Vector3>& GetDirections() const { return m_directions; }

    // The environment as six slices (+x, -x, +y, -y, +z, -z): the shared
    // white one, as no environment can be linked yet.
    D3D11::TextureArray* GetEnvironmentCube();
    // The objects the sky lights: all of them.
    uint32_t GetAffectingObjectMask() const { return 0xFFFFFFFFu; }

    D3D11::DepthStencil* GetDepthAtlas() const { return m_depthAtlas; }
    D3D11::StructuredBuffer* GetTransformBuffer() const { return m_transformBuffer.Get(); }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer.Get(); }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer.Get(); }
    const Core::Matrix44& GetWorldMatrix() const { return m_worldMatrix; }
    uint32_t GetDirectionsRendered() const { return m_directionsRendered; }

    Scenegraph::Envelope m_skyDomeRadius;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_domeVerticalWeight;
    uint32_t m_rendersPerFrame = 256;
    uint32_t m_shadowMapSize = 512;
    uint32_t m_excludedObjectMask = 0;
    uint32_t m_bakedObjectMask = 0;
    int32_t m_omnidirectional = 0;

private:
    void GenerateDirections();
    bool MakeBuffers();
    void ReturnAtlas();

    Core::Ref<ShadowMapJob> m_shadowMapJob;
    Core::Ref<BaseShader> m_ownEffect;
    BaseShader* m_effect = nullptr; // the own effect or the shared one
    uint32_t m_numDirections = 256;
    uint32_t m_directionsRendered = 0;
    std::vector<Core::Vector3> m_directions;
    std::vector<Core::Matrix44> m_transforms;
    D3D11::DepthStencil* m_depthAtlas = nullptr;
    Core::Ref<D3D11::StructuredBuffer> m_transformBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_positionBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_colourBuffer;
};

} // namespace Tessarine::Fwd
