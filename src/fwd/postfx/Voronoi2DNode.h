#pragma once
// The 2D Voronoi node: turns the live particles of a GPU particle system
// into a flat Delaunay mesh, entirely on the GPU, and draws it as faceted
// triangles inside the layer's scene (not a post-process: a scene node with
// effect render elements, placeable under cloners and deformers).
//
// Each frame its render job (Voronoi2DOperation) runs GenerateDelaunay:
// while the countdown has run out, the particles are ordered by life
// (GPUSort), the point set is made again (three super-triangle corners, then
// one point per particle in bounds space) and one compute group inserts the
// points one by one (Bowyer-Watson), leaving an index list and GPU-written
// draw and dispatch arguments; in the frames between, the points follow
// their particles (or an optical-flow field) and the connectivity stays.
// The draw callback (DrawTriangles) draws the list with "DelaunayRenderShader"
// in the pass's technique: inside a cloner once per clone the cloner
// counted; in the triangle octree's capture as scene triangles (one record
// each, counted into the context's offset); in the point cache's pass as
// surface points. Between triangulations a linked "Optical Flow" node's
// field (signed pixels) carries the points.
//
// Every list of the triangulation has a fixed capacity (kListCapacity
// triangles, edges, scratch and spoke entries; kMaxOutputTriangles drawn
// triangles) and the generator stores nothing beyond it. Main thread only.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/generators/GPUSort.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;
class Voronoi2DOperation;

// The particle buffers the generator reads: positions (float4: xyz, w the
// remaining life), velocities (float4: w the life span), colours (four half
// floats), properties (16 bytes, the low 8 bits of the first word the
// material) and 48-byte material records (first float4 the colour).
struct Voronoi2DParticleSource {
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_velocities = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_properties = nullptr;
    D3D11::StructuredBuffer* m_materials = nullptr;
    uint32_t m_count = 0;
};

// The buffers of one triangulation (see the effect for their records).
struct Voronoi2DTriangulationBuffers {
    D3D11::StructuredBuffer* m_points = nullptr;      // float4 per point, the three corners first
    D3D11::StructuredBuffer* m_triangles = nullptr;   // 40 bytes each
    D3D11::StructuredBuffer* m_edges = nullptr;       // 16 bytes each
    D3D11::StructuredBuffer* m_scratch = nullptr;     // uint, four lists of kScratchList
    D3D11::StructuredBuffer* m_spokes = nullptr;      // 16 bytes each
    D3D11::StructuredBuffer* m_indices = nullptr;     // uint, three per drawn triangle
    D3D11::StructuredBuffer* m_drawWords = nullptr;   // uint: count, instances, 0, 0(, 0)
    D3D11::StructuredBuffer* m_dispatchWords = nullptr; // uint: groups, 1, 1
};

class Voronoi2DNode : public Scenegraph::WithParameters<Voronoi2DNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2633;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kGeneratorEffectName = "Delaunay2DShader.fx";
    static constexpr const char* kRenderEffectName = "DelaunayRenderShader.fx";

    static constexpr uint32_t kSuperTrianglePoints = 3;
    static constexpr uint32_t kPointPadding = 16;
    static constexpr uint32_t kListCapacity = 131072;
    static constexpr uint32_t kScratchList = 32768;
    static constexpr uint32_t kIndexBytes = 0x40000;
    static constexpr uint32_t kMaxOutputTriangles = 21845;
    static constexpr uint32_t kSortCells = 65536;
    static constexpr uint32_t kSortCellShift = 4;
    static constexpr uint32_t kBarycentricEntries = 32;
    static constexpr int32_t kGBufferPass = -5;
    // Loop iterations one triangulation dispatch allows itself (as the effect).
    static constexpr uint32_t kLoopBudget = 50000;
    // The time between the two frames a linked flow field was measured on.
    static constexpr float kFlowFrameDuration = 0.04f;

    Voronoi2DNode();
    ~Voronoi2DNode() override;
    Voronoi2DNode(const Voronoi2DNode&) = delete;
    Voronoi2DNode& operator=(const Voronoi2DNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The collection: countdown, job, render elements.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Particle Node", "Video Node", "Gradient Node", "Optical Flow",
    // "Bounding Box", "Depth Video Node", "Material", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The frame's generator (run by the job).
    void GenerateDelaunay(RenderContext* context);
    // The generator's steps after the particle source is known: ordering,
    // point set and triangulation as the countdown asks.
    void GenerateFrom(RenderContext* context, const Voronoi2DParticleSource& source);
    // Triangulates the first count + 3 points of the buffer (the corners,
    // then the particles' points) into the node's index list and arguments.
    bool Triangulate(RenderContext* context, D3D11::StructuredBuffer* points, uint32_t count);
    // One run of the triangulation technique over the given buffers.
    static bool RunTriangulation(BaseShader* effect, RenderContext* context, const Voronoi2DTriangulationBuffers& buffers,
                                 uint32_t count, float edgeLengthThreshold, uint32_t cloneInstances);
    // Dispatches of the triangulation for a point count (see the effect's
    // loop budget); the surplus ones find nothing left to do.
    static uint32_t TriangulationDispatches(uint32_t count);
    // The deformer children move the point set.
    void ApplyDeformers(RenderContext* context);
    // The draw callback's work for a pass.
    void DrawTriangles(RenderContext* context, int32_t passType);
    static bool DrawElementCallback(void* user, EffectRenderElement* element, RenderContext* context,
                                    RenderManager* manager, int32_t passType, BaseShader* effect);

    // The countdown step of the collection: 0 at the start of the time line,
    // then minus the frame's step.
    void AdvanceCountdown(float time, float step);
    // Forces a triangulation at the start of the time line.
    void ResetCountdownNearStart(float time);
    float GetCountdown() const { return m_countdown; }
    // The pass a technique is chosen for; null when the pass draws nothing.
    const char* GetTechniqueForPass(int32_t passType) const;
    // True for the techniques with tessellation stages (the subdivided ones
    // and "Shadow"): they draw patches of three points.
    static bool DrawsPatches(const char* technique);

    // The random numbers of the barycentric table.
    static float BarycentricRandom(uint32_t n);
    const std::array<float, 4 * kBarycentricEntries>& GetBarycentricTable() const { return m_barycentric; }

    // ---- effects
    BaseShader* GetGeneratorEffect() const;
    BaseShader* GetRenderEffect() const;
    // Overrides (the document's "Shader" and "Render Shader"); null takes
    // the class-shared effect again. A reference is held.
    void SetGeneratorEffectOverride(BaseShader* effect);
    void SetRenderEffectOverride(BaseShader* effect);

    // ---- results
    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }
    D3D11::StructuredBuffer* GetNormalBuffer() const { return m_normalBuffer; }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer; }
    D3D11::StructuredBuffer* GetPointIndexBuffer() const { return m_pointIndexBuffer; }
    D3D11::StructuredBuffer* GetOrderedBuffer() const { return m_orderedBuffer; }
    D3D11::StructuredBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetDispatchArguments() const { return m_dispatchArguments.Get(); }
    const Core::Matrix44& GetBoundsTransform() const { return m_boundsTransform; }
    const Core::Matrix44& GetInverseBoundsTransform() const { return m_inverseBoundsTransform; }
    uint32_t GetParticleCount() const { return m_particleCount; }
    Voronoi2DOperation* GetOperation() const { return m_operation.Get(); }

    Scenegraph::NodeInput m_material{"Material", 1000};
    Scenegraph::NodeInput m_particleNode{"Particle Node", 1};
    ImageNodeInput m_videoNode{"Video Node", 1};
    Scenegraph::NodeInput m_gradientNode{"Gradient Node", 1};
    Scenegraph::NodeInput m_opticalFlow{"Optical Flow", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    ImageNodeInput m_depthVideoNode{"Depth Video Node", 1};

    Scenegraph::Envelope m_edgeLengthThreshold, m_updateTessellationTime, m_subdivisionAmount, m_alphaThreshold,
            m_lineAlpha, m_constantColourBlend, m_depthDisplaceAmount, m_opticalFlowAmount;

    int32_t m_particlesToSkip = 0;
    // The close-neighbour search by cells (else over every earlier particle,
    // the same answer in quadratic time; tests compare the two).
    bool m_neighbourCells = true;
    int32_t m_cullAlphaTriangles = 0;
    int32_t m_colourSource = 0;

private:
    void TakeSharedResources();
    // The buffers of the linked particle system; false without one.
    bool FindParticleSource(Voronoi2DParticleSource& source) const;
    // The flow texture of a linked optical-flow node and its frame length;
    // null while no such node exists.
    D3D11::Texture* FindOpticalFlow(float& frameDuration) const;
    void OrderParticles(RenderContext* context, BaseShader* effect, uint32_t count);
    void MakePointSet(RenderContext* context, BaseShader* effect, uint32_t count);
    // The live ordered particles grouped by cell (borrowed: the caller
    // gives it back), so that the close-neighbour search looks at nine cells
    // rather than at every earlier particle; null when it cannot be made,
    // and every earlier particle is searched.
    D3D11::StructuredBuffer* GroupByCell(RenderContext* context, BaseShader* effect, uint32_t count);
    void MovePoints(RenderContext* context, BaseShader* effect, uint32_t count);
    void BindParticleSource(BaseShader* effect, const Voronoi2DParticleSource& source, uint32_t count);
    void BindDrawValues(BaseShader* effect, RenderContext* context);
    // Every view of a multi-view context in turn (its matrices, index, eye
    // and viewport), or the context as it is without views.
    void ForEachView(RenderContext* context, int32_t passType, const std::function<void()>& draw);
    bool EnsureArgumentBuffers();
    // The draw's arguments: the triangulation's, or inside a cloner the
    // same vertices for each of the clones counted on the GPU.
    D3D11::DrawIndirectArgumentBuffer* CloneDrawArguments(RenderContext* context);
    // The triangles of the last triangulation's list, read back from the
    // GPU (the capture's record count).
    uint32_t ReadDrawnTriangleCount();
    void ReleaseBuffers();

    BaseShader* m_sharedGenerator = nullptr; // one reference on the class-shared effect
    BaseShader* m_sharedRender = nullptr;
    Core::Ref<BaseShader> m_generatorOverride;
    Core::Ref<BaseShader> m_renderOverride;
    D3D11::Texture* m_whiteTexture = nullptr;
    D3D11::Texture* m_noDepthTexture = nullptr; // the transparent black stand-in of a missing depth video
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the class-shared quad
    Core::Ref<Voronoi2DOperation> m_operation;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_cloneDrawArguments; // the triangulation's, with the clones' count
    Core::Ref<D3D11::StructuredBuffer> m_countReadBack;                // staging copy of the draw arguments
    GPUSort m_sorter;

    // Borrowed from the render-target cache and kept between frames.
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;
    D3D11::StructuredBuffer* m_pointIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_orderedBuffer = nullptr;
    D3D11::StructuredBuffer* m_indexBuffer = nullptr;

    float m_countdown = 0.0f;
    uint32_t m_particleCount = 0;
    // Clone instances around the node at its last collection (0: none).
    uint32_t m_cloneInstances = 0;
    Voronoi2DParticleSource m_source;
    Core::Matrix44 m_boundsTransform;
    Core::Matrix44 m_inverseBoundsTransform;
    std::array<float, 4 * kBarycentricEntries> m_barycentric{};
    bool m_hasMaterial = false;
    bool m_transparent = false; // a linked material blends
};

using Voronoi2DNodeParameter = Scenegraph::Parameter<Voronoi2DNode>;
inline constexpr Voronoi2DNodeParameter kVoronoi2DNodeParameters[] = {
        {&Voronoi2DNode::m_edgeLengthThreshold, "Edge Length Threshold", "1000"},
        {&Voronoi2DNode::m_updateTessellationTime, "Update Tessellation Time"},
        {&Voronoi2DNode::m_subdivisionAmount, "Subdivision Amount"},
        {&Voronoi2DNode::m_alphaThreshold, "Alpha Threshold", "-1"},
        {&Voronoi2DNode::m_lineAlpha, "Line Alpha", "0.05"},
        {&Voronoi2DNode::m_constantColourBlend, "Constant Colour Blend"},
        {&Voronoi2DNode::m_depthDisplaceAmount, "Depth Displace Amount", "0.1"},
        {&Voronoi2DNode::m_opticalFlowAmount, "Optical Flow Amount", "1"},
};
constexpr const auto& ParametersOf(const Voronoi2DNode*) { return kVoronoi2DNodeParameters; }

static_assert(Voronoi2DNode::kTypeId == kVoronoi2DNodeTypeId);

} // namespace Tessarine::Fwd
