#pragma once
// Geometry connections: a particle system turned into a mesh.
//
// Every frame (the post-lighting job, the renderer's only one) a well
// spread subset of the particles is picked through a 256 x 256 polar grid
// over the camera's view (one particle a texel), each picked particle is
// linked to its four nearest picked neighbours inside ("Min Distance
// Threshold", "Distance Threshold"), links live for "Connection Lifetime"
// seconds, and the links and the closed link triangles become lines and
// triangles over vertices made of the used particles. Render queues them
// as lit geometry through the uber shader with the linked material (or the
// node's own) and the line material; the renderer draws nothing itself.
//
// The links and their ages persist across frames; everything else is
// borrowed per step and goes back to the render-target cache at the next
// step, in ReleaseFrameResources and at destruction.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "resource/LineMaterial.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class IndexBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class Shader;

class ParticleGPUMeshWrapRenderNode : public Scenegraph::WithParameters<ParticleGPUMeshWrapRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleMeshWrapShader.fx";
    static constexpr uint32_t kPrime = 2089;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPURenderNode::kTypeId, kPrime);
    static constexpr uint32_t kPolarResolution = 256;
    static constexpr uint32_t kPolarTexels = kPolarResolution * kPolarResolution;
    static constexpr uint32_t kBlocks = 32 * 32;
    static constexpr uint32_t kEdgesPerParticle = 16;
    static constexpr uint32_t kMaxPrimitiveIndices = 6291456;
    // The slots a polar texel can name (21 bits hold slot + 1).
    static constexpr uint32_t kMaxGridSlots = (1u << 21) - 1;

    ParticleGPUMeshWrapRenderNode();
    ~ParticleGPUMeshWrapRenderNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Material", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the post-lighting job and the lit triangles and lines.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The scene graph's children walk.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // The generation step.
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;

    void BindRenderParameters(RenderContext* context);
    // The material to draw with (its values also go into the context).
    const TessarineResource::MaterialParameters& GetMaterial(RenderContext* context);
    // Indices each primitive list holds for a capacity.
    static uint32_t PrimitiveListSize(uint32_t capacity);

    // From the last step (null before one).
    D3D11::StructuredBuffer* GetConnections() const { return m_connections; }
    D3D11::StructuredBuffer* GetConnectionAges() const { return m_connectionAges; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetLineIndices() const { return m_lineIndices; }
    D3D11::StructuredBuffer* GetTriangleIndices() const { return m_triangleIndices; }
    D3D11::StructuredBuffer* GetLineCount() const { return m_lineCount; }
    D3D11::StructuredBuffer* GetTriangleCount() const { return m_triangleCount; }

    Scenegraph::NodeInput m_material{"Material", 1000};
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_minDistanceThreshold;
    Scenegraph::Envelope m_distanceThreshold;
    Scenegraph::Envelope m_connectionLifetime;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_particleUseAmount;
    int32_t m_drawTriangles = 1;
    int32_t m_useParticleColours = 1;
    TessarineResource::LineMaterial m_lineMaterial;
    TessarineResource::MaterialParameters m_ownMaterial{false};

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUMeshWrapRenderNode"; }

private:
    void ReturnGenerated();
    void ReturnConnections();
    void QueueGeometry(RenderContext* context, RenderManager* manager);

    BaseShader* m_ownShader = nullptr;     // one reference on the class-wide effect
    Shader* m_defaultUberShader = nullptr; // one reference on the shared default
    D3D11::StructuredBuffer* m_connections = nullptr;
    D3D11::StructuredBuffer* m_connectionAges = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_lineCount = nullptr;
    D3D11::StructuredBuffer* m_triangleCount = nullptr;
    D3D11::StructuredBuffer* m_lineIndices = nullptr;
    D3D11::StructuredBuffer* m_triangleIndices = nullptr;
    D3D11::StructuredBuffer* m_lineCornerColours = nullptr;
    D3D11::StructuredBuffer* m_triangleCornerColours = nullptr;
    D3D11::IndexBuffer* m_lineRenderIndices = nullptr;
    D3D11::IndexBuffer* m_triangleRenderIndices = nullptr;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_triangleDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_lineDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_lineDispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_triangleDispatchArguments;
    Core::Ref<BaseGeometry> m_lineGeometry;
    Core::Ref<BaseGeometry> m_triangleGeometry;
    // The particle system's world matrix of the last step: the generated
    // positions are in its space.
    Core::Matrix44 m_generatedWorld;
};

using ParticleGPUMeshWrapRenderNodeParameter = Scenegraph::Parameter<ParticleGPUMeshWrapRenderNode>;
inline constexpr ParticleGPUMeshWrapRenderNodeParameter kParticleGPUMeshWrapRenderNodeParameters[] = {
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_depthBias, "Depth Bias"},
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_connectionLifetime,
                                               "Connection Lifetime", "0.5"}
                .Feeds("CONNECTIONLIFETIME"),
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_particleUseAmount,
                                               "Particle Use Amount", "1"}
                .Feeds("PARTICLEUSEAMOUNT")
                .Range(0.0f, 1.0f),
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_minDistanceThreshold,
                                               "Min Distance Threshold"}
                .Feeds("MINEDGELENGTH"),
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_distanceThreshold,
                                               "Distance Threshold", "1"}
                .Feeds("MAXEDGELENGTH"),
        ParticleGPUMeshWrapRenderNodeParameter{&ParticleGPUMeshWrapRenderNode::m_visible, "Visible", "1"},
        Scenegraph::Inherited<ParticleGPUMeshWrapRenderNode>(&ParticleGPUMeshWrapRenderNode::m_luminanceRandomness,
                                                             "LUMINANCERANDOMNESS")
                .Range(0.0f, 1.0f),
        Scenegraph::ListedBlock<ParticleGPUMeshWrapRenderNode, &ParticleGPUMeshWrapRenderNode::m_lineMaterial>(),
        Scenegraph::ListedBlock<ParticleGPUMeshWrapRenderNode, &ParticleGPUMeshWrapRenderNode::m_ownMaterial>(),
};
constexpr const auto& ParametersOf(const ParticleGPUMeshWrapRenderNode*) { return kParticleGPUMeshWrapRenderNodeParameters; }

} // namespace Tessarine::Fwd
