#pragma once
// Plays a baked surface-net animation: every frame it picks the baked frame
// for the node's local time, meshes its cells on the CPU, uploads the mesh
// into dynamic vertex and index buffers (and structured copies for
// shaders) sized once for the animation's largest frame, and draws it with
// the document's effect or the class effect "RenderBakedSurfaceNet" in the
// colour, shadow and G-buffer passes. The animation is borrowed: its owner
// keeps it alive while the node plays it.

#include "scenegraph/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class IndexBuffer;
class StructuredBuffer;
class VertexBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::TessarineResource {
class BakedSurfaceNet;
class SurfaceNetMesher;
} // namespace Tessarine::TessarineResource

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
struct MaterialShadingState;
class RenderContext;
class RenderManager;

class BakedSurfaceNetNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 1453;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Passes that draw: colour (0, 1), shadow (3), G-buffer (-5) and the
    // scene-triangle capture (-15).
    enum PassType : int32_t {
        kColourPass = 0,
        kColourPass2 = 1,
        kShadowPass = 3,
        kGBufferPass = -5,
        kCapturePass = -15
    };

    BakedSurfaceNetNode();
    ~BakedSurfaceNetNode() override;
    BakedSurfaceNetNode(const BakedSurfaceNetNode&) = delete;
    BakedSurfaceNetNode& operator=(const BakedSurfaceNetNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Rebuilds the decoder and the buffers for new data (null: none); the
    // data already set changes nothing.
    void SetBakedSurfaceNet(const TessarineResource::BakedSurfaceNet* net);
    const TessarineResource::BakedSurfaceNet* GetBakedSurfaceNet() const { return m_net; }

    // Draws the prepared frame in a pass; 0 without shader, geometry or data.
    // Baked colours (one grey RGBA8 word per point, from the lighting
    // bake) light the colour pass in place of the normal colours.
    int32_t DrawBakedSurfaceNet(RenderContext* context, int32_t passType,
                                D3D11::StructuredBuffer* bakedColours = nullptr);
    // For the light baker and ray tracing: the prepared frame at the node's
    // world matrix with the default white material.
    void RenderForCapture(RenderContext* context, RenderManager* manager, int32_t passType);
    // Registers the default white material with the render manager (when enabled).
    void RegisterMaterial(RenderContext* context);
    static void ResetMaterialState(MaterialShadingState& state);

    // The frame prepared by the last Render, -1 when none.
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    BaseGeometry* GetGeometry() const { return m_geometry; }
    // CPU copies of the uploaded streams (the first vertex-count entries
    // are this frame's).
    const float* GetPositions() const;
    const uint32_t* GetColours() const;
    uint32_t GetCapacity() const { return m_capacity; }
    // The prepared frame for the light bakers: its points and normals
    // (float4 each), its point count (0 when none is prepared) and its
    // corner list. The net draws indexed, so each point is one corner:
    // corner i is point i, and a colour baked per corner is the point's.
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }
    D3D11::StructuredBuffer* GetNormalBuffer() const { return m_normalBuffer; }
    D3D11::StructuredBuffer* GetCornerPointBuffer() const { return m_cornerPoints; }
    uint32_t GetPreparedVertexCount() const;
    uint32_t GetPreparedTriangleCount() const;

    // The document's effect; null takes the class effect.
    BaseShader* m_shader = nullptr;

private:
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);
    void TakeClassShader();
    void ReleaseBuffers();
    BaseShader* GetDrawingShader() const { return m_shader ? m_shader : m_classShader; }

    const TessarineResource::BakedSurfaceNet* m_net = nullptr;
    std::unique_ptr<TessarineResource::SurfaceNetMesher> m_decoder;
    int32_t m_currentFrame = -1;
    BaseGeometry* m_geometry = nullptr;
    D3D11::VertexBuffer* m_positionStream = nullptr;
    D3D11::VertexBuffer* m_normalStream = nullptr;
    D3D11::VertexBuffer* m_colourStream = nullptr;
    D3D11::IndexBuffer* m_indices = nullptr;
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;
    D3D11::StructuredBuffer* m_cornerPoints = nullptr; // 0, 1, 2... per point
    std::vector<float> m_stagingPositions; // (x, y, z, 1) per vertex
    std::vector<float> m_stagingNormals;   // (x, y, z, 0) per vertex
    uint32_t m_capacity = 0;
    BaseShader* m_classShader = nullptr;
};

} // namespace Tessarine::Fwd
