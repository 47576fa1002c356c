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
//
// "Objects" limits the sky to the linked objects (by their object index,
// modulo 32); "Environment Map" gives the sky its colours; "Point Cache"
// gives the omnidirectional sky the points its shadow maps are splatted
// from.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/SkyLight.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderManager;

class SkyLightNode : public Scenegraph::WithParameters<SkyLightNode, Scenegraph::Node>, public SkyLight {
public:
    static constexpr uint32_t kPrime = 2179;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kMinDirections = 16;
    static constexpr uint32_t kFirstFrameRenders = 64;

    // Renders the next directions' shadow maps before the frame's passes.
    class ShadowMapJob : public RenderJob {
    public:
        explicit ShadowMapJob(SkyLightNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 100; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        SkyLightNode* m_node; // the owner; cleared before it goes
    };

    SkyLightNode();
    ~SkyLightNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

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

    // The environment as six slices (+x, -x, +y, -y, +z, -z): the linked
    // node's cube, else the shared white one.
    D3D11::TextureArray* GetEnvironmentCube();
    // The objects the sky lights, one bit per object index modulo 32: 0
    // without a manager, all bits when "Objects" has no link, else the bits
    // of the manager's elements (index 0 to 255) whose node, or the node's
    // first parent, is linked.
    uint32_t GetAffectingObjectMask(const RenderManager* manager) const;

    D3D11::DepthStencil* GetDepthAtlas() const { return m_depthAtlas; }
    // Omnidirectional: one S x S slice per direction, read as R32_FLOAT.
    D3D11::TextureArray* GetImperfectAtlas() const { return m_imperfectAtlas; }
    D3D11::TextureArray* GetEnvironmentCDF() const { return m_cdf; }
    uint32_t GetImperfectMapOffset() const { return m_imperfectMapOffset; }
    D3D11::StructuredBuffer* GetTransformBuffer() const { return m_transformBuffer.Get(); }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer.Get(); }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer.Get(); }
    const Core::Matrix44& GetWorldMatrix() const { return m_worldMatrix; }
    uint32_t GetDirectionsRendered() const { return m_directionsRendered; }

    // ---- what the deferred renderer and the bakes ask of it
    void DescribeSkyLight(const RenderManager* manager, SkyLightView& view) override;
    uint32_t GetExcludedObjectMask() const override { return m_excludedObjectMask; }
    void AddBakedObjects(uint32_t mask) override { m_bakedObjectMask |= mask; }
    void AddExcludedObjects(uint32_t mask) override { m_excludedObjectMask |= mask; }

    ObjectNodeInput m_objects;
    Scenegraph::NodeInput m_environmentMap;
    Scenegraph::NodeInput m_pointCache;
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
    void ReturnOmnidirectional();
    void RenderOmnidirectional(RenderContext* context);
    bool BuildEnvironmentCDF(RenderContext* context);
    void GenerateSamplePoints(RenderContext* context);
    bool GeneratePointInputs();
    void GenerateImperfectShadowMaps(RenderContext* context);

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
    bool m_buffersWritable = false; // CPU-written (directional) or GPU-written
    bool m_directionsOmnidirectional = false;
    D3D11::TextureArray* m_cdf = nullptr;
    uint32_t m_cdfLevels = 0;
    uint32_t m_sampleDraws = 0;
    D3D11::TextureArray* m_imperfectAtlas = nullptr;
    uint32_t m_imperfectMapOffset = 0;
    Core::Ref<D3D11::GenerateDrawCall> m_generator;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_pointDispatch;
    D3D11::StructuredBuffer* m_points = nullptr;
    D3D11::StructuredBuffer* m_pointCount = nullptr;
    Core::Matrix44 m_gridToWorld;
};

inline constexpr Scenegraph::Parameter<SkyLightNode> kSkyLightNodeParameters[] = {
        {&SkyLightNode::m_brightness, "Brightness", "1"},
        {&SkyLightNode::m_skyDomeRadius, "Sky Dome Radius", "25"},
        {&SkyLightNode::m_domeVerticalWeight, "Dome Vertical Weight", "1"},
};
constexpr const auto& ParametersOf(const SkyLightNode*) { return kSkyLightNodeParameters; }

static_assert(SkyLightNode::kTypeId == kSkyLightNodeTypeId);

} // namespace Tessarine::Fwd
