#pragma once
// Trails behind every particle of a GPU particle system.
//
// Each particle slot keeps a ring of L control points (L from "Num Trail
// Vertices", at least 4, and capacity x L at most 4,194,304 entries): a
// point is added when the particle moved and "Control Point Time Spacing"
// passed, else the newest point follows the particle. Affectors below the
// renderer act on the stored points (ApplyToTrails); object deformers and
// shading nodes below it act on working copies that are drawn instead.
//
// Every update (post-lighting job) turns the rings into geometry: one
// output vertex per ring entry for lines and camera-facing quads, or R
// tube vertices per entry for extruded trails (drawn lit with a material
// through the uber shader), one sort key per drawable segment, a back to
// front bucket sort and the index lists; draws are indirect.
//
// Primitive types: 0 lines, 1 thick lines, 2 points (the output vertices),
// 3 thick lines (simplified), 4 extruded geometry. Fade modes: 0 time
// ("Trail Decay" per second), 1 length, 2 age.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"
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
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class Shader;

class ParticleGPUTrailRenderNode : public Scenegraph::WithParameters<ParticleGPUTrailRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleTrailRendererShader.fx";
    static constexpr uint32_t kMaxRingEntries = 4194304;
    static constexpr uint32_t kMinTrailLength = 4;
    static constexpr uint32_t kMinRadialSegments = 2;
    static constexpr uint32_t kMaxRadialSegments = 64;
    static constexpr uint32_t kSortCells = 4096;
    static constexpr uint32_t kOutputVertexSize = 24;
    // The most indices one update may ask of the cache (4 GiB of 32-bit
    // indices would wrap the byte size).
    static constexpr uint64_t kMaxIndexBytes = uint64_t(1) << 31;
    enum PrimitiveType : int32_t { kLines = 0, kThickLines = 1, kPoints = 2, kThickLinesSimplified = 3, kExtruded = 4 };

    ParticleGPUTrailRenderNode();
    ~ParticleGPUTrailRenderNode() override;

    // Returns every held buffer and restarts the trail time.
    void ReleaseFrameResources() override;
    // "Material", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    bool WantsRenderPass(int32_t passType) override;
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    // Returns the index buffer and the output vertices.
    void ExecutePostRender(RenderContext* context, RenderManager* manager) override;
    void DrawPass(RenderContext* context, int32_t passType) override;
    void DrawShadowMap(RenderContext* context) override;

    void UpdateTrails(RenderContext* context, RenderManager* manager);
    void ApplyTrailChildren(RenderContext* context);
    void BindTrailParameters(RenderContext* context);

    // L for a capacity and a requested count (at least 4).
    static uint32_t RingLength(uint32_t capacity, int32_t requested);
    // Indices per drawn segment: 2 lines, 6 x R tubes, 6 otherwise.
    static uint32_t IndicesPerSegment(int32_t primitiveType, uint32_t radialSegments);
    uint32_t GetTrailLength() const { return m_trailLength; }
    float GetTrailTime() const { return m_trailTime; }

    // Kept across frames (null before the first update).
    D3D11::StructuredBuffer* GetPointPositions() const { return m_pointPositions; }
    D3D11::StructuredBuffer* GetPoints() const { return m_points; }
    D3D11::StructuredBuffer* GetInfo() const { return m_info; }
    // Working copies while deformer or shading children act (else null).
    D3D11::StructuredBuffer* GetPointPositionsCopy() const { return m_pointPositionsCopy; }
    D3D11::StructuredBuffer* GetPointsCopy() const { return m_pointsCopy; }
    // From the update to the post-render job.
    D3D11::StructuredBuffer* GetOutputVertices() const { return m_outputVertices; }
    D3D11::StructuredBuffer* GetOutputIndices() const { return m_outputIndexList; }
    D3D11::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    D3D11::DrawIndirectArgumentBuffer* GetIndexedDrawArguments() const { return m_indexedDrawArguments.Get(); }

    Scenegraph::NodeInput m_material{"Material", 1000};
    TessarineResource::MaterialParameters m_ownMaterial{false};
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_timeSpacing;
    Scenegraph::Envelope m_trailDecay;
    Scenegraph::Envelope m_particleUseAmount;
    Scenegraph::Envelope m_lineThickness;
    Scenegraph::Envelope m_thicknessRandomness;
    Scenegraph::Envelope m_trailFadeLength;
    Scenegraph::Envelope m_trailFadeAge;
    Scenegraph::Envelope m_trailFadeRange;
    Scenegraph::Envelope m_lineSoftness;
    Scenegraph::Envelope m_luminance;
    int32_t m_castShadows = 1;
    int32_t m_sort = 1;
    int32_t m_blendMode = 0;
    int32_t m_primitiveType = kLines;
    uint32_t m_radialSegments = 4;
    int32_t m_fadeMode = 0;
    int32_t m_trailVertices = 32;
    uint32_t m_frameCounter = 0;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUTrailRenderNode"; }
    void AfterRender(RenderContext* context, RenderManager* manager) override;

private:
    void GenerateGeometry(RenderContext* context, BaseShader* effect);
    void ReturnOutputBuffers();
    void ReturnRings();
    void ReturnWorkingCopies();
    bool CanDraw() const;
    void DrawTrails(RenderContext* context, BaseShader* effect);
    // Extruded trails: the material and the uber-shader element.
    TessarineResource::MaterialParameters* GetTrailMaterial(RenderContext* context);
    void QueueExtrudedTrails(RenderContext* context, RenderManager* manager);

    uint32_t m_trailLength = 0;
    float m_trailTime = 0.0f;
    float m_previousTrailTime = 0.0f;
    bool m_loggedIndexLimit = false;
    BaseShader* m_ownShader = nullptr;          // one reference on the class-wide effect
    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the white texture
    Shader* m_defaultUberShader = nullptr;      // one reference on the shared default
    D3D11::StructuredBuffer* m_pointPositions = nullptr;
    D3D11::StructuredBuffer* m_pointPositionsCopy = nullptr;
    D3D11::StructuredBuffer* m_points = nullptr;
    D3D11::StructuredBuffer* m_pointsCopy = nullptr;
    D3D11::StructuredBuffer* m_info = nullptr;
    D3D11::StructuredBuffer* m_tubePositions = nullptr;
    D3D11::StructuredBuffer* m_tubeNormals = nullptr;
    D3D11::StructuredBuffer* m_tubeUVs = nullptr;
    D3D11::StructuredBuffer* m_tubeColours = nullptr;
    D3D11::StructuredBuffer* m_outputIndexList = nullptr;
    D3D11::IndexBuffer* m_indexBuffer = nullptr;
    D3D11::StructuredBuffer* m_extrudedIndexCount = nullptr;
    D3D11::StructuredBuffer* m_outputVertices = nullptr;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_indexedDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    Core::Ref<BaseGeometry> m_lineGeometry;
    Core::Ref<BaseGeometry> m_pointGeometry;
    Core::Ref<BaseGeometry> m_extrudedGeometry;
};

using ParticleGPUTrailRenderNodeParameter = Scenegraph::Parameter<ParticleGPUTrailRenderNode>;
inline constexpr ParticleGPUTrailRenderNodeParameter kParticleGPUTrailRenderNodeParameters[] = {
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_particleAlpha, "Particle Alpha", "1"}.Feeds(
                "PARTICLEALPHA"),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_depthBias, "Depth Bias"},
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_timeSpacing, "Control Point Time Spacing"}
                .Feeds("TIMESPACING"),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_trailFadeLength, "Trail Fade Length", "2.0"}
                .Feeds("MAXTRAILDISTANCE")
                .AtLeast(0.001f),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_trailFadeAge, "Trail Fade Age", "2.0"}
                .Feeds("MAXTRAILAGE")
                .AtLeast(0.001f),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_trailFadeRange, "Trail Fade Range", "0.2"}
                .Feeds("TRAILFADERANGE")
                .AtLeast(0.001f),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_trailDecay, "Trail Decay", "0.5"}.Feeds(
                "TRAILDECAYDELTA"),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_particleUseAmount, "Particle Use Amount",
                                            "1"}
                .Feeds("FRACTIONTOUSE")
                .Range(0.0f, 1.0f),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_lineThickness, "Line Thickness", "1"},
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_thicknessRandomness, "Thickness Randomness"}
                .Feeds("THICKNESSRANDOMNESS"),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_lineSoftness, "Line Softness", "1"}
                .Feeds("LINESOFTNESS")
                .AtLeast(0.001f),
        ParticleGPUTrailRenderNodeParameter{&ParticleGPUTrailRenderNode::m_luminance, "Luminance", "1"}.Feeds(
                "LUMINANCE"),
        Scenegraph::Inherited<ParticleGPUTrailRenderNode>(&ParticleGPUTrailRenderNode::m_luminanceRandomness,
                                                          "LUMINANCERANDOMNESS"),
        Scenegraph::ListedBlock<ParticleGPUTrailRenderNode, &ParticleGPUTrailRenderNode::m_ownMaterial>(),
};
constexpr const auto& ParametersOf(const ParticleGPUTrailRenderNode*) { return kParticleGPUTrailRenderNodeParameters; }

} // namespace Tessarine::Fwd
