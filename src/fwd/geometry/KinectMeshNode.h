#pragma once
// The run-time node that turns a depth image into a lit triangle mesh on
// the GPU every frame it draws. The depth comes from a video-processing
// node (a depth camera, a ".kinect" recording), from the brightness of an
// ordinary image ("fake depth"), or from a geometry image whose pixels
// hold positions; a colour image gives the vertex colours and a mask can
// cut pixels out. Further links of "Colour Image Node" are further cameras
// adding their vertices to the same grid (the nearer one wins a cell).
//
// GenerateMesh runs the generator effect's passes: vertices per pixel,
// border pinning, faces per grid cell (dropping edges longer than "Max
// Edge Length"), smoothing, the modifier children, then compaction to the
// used vertices, the triangle and line index lists and the normals. Counts
// never reach the CPU: they live in small count records on the GPU and
// drive indirect dispatches and draws. Every buffer is borrowed from the
// render-target cache for one generation and given back at the next.
//
// Buffers of the mesh (N = image width x height): positions float4 (2N,
// with counter), texture coordinates float4 (u, v, 0, 0) so that the
// uber shader reads them as it reads every mesh, packed colour words,
// normals float4, faces uint4 (a, b, c, d; d = none for a triangle), count
// records of four words, edge heads (count, offset) and the edge table.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/fields/KinectMeshSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class Shader;

class KinectMeshNode : public Scenegraph::WithParameters<KinectMeshNode, Scenegraph::Node>, public KinectMeshSource {
public:
    static constexpr uint32_t kPrime = 1627;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "KinectMeshGeneratorShader.fx";
    // Dispatch arguments cover at most this many vertices or faces.
    static constexpr uint32_t kMaxDispatchCount = 1048576;
    // Faces an extrusion may add beyond the generated capacity.
    static constexpr uint32_t kExtraFaces = 1024;
    // The largest image side the generator takes; a larger source is
    // refused with a record (its buffers would not fit the device).
    static constexpr uint32_t kMaxImageSide = 4096;
    // The view volume of the depth camera: half-extents at the near and far
    // depths.
    static constexpr float kNearDepth = 0.05f, kFarDepth = 20.48f;
    static constexpr float kNearHalf[2] = {0.022598304f, 0.016949153f};
    static constexpr float kFarHalf[2] = {9.2562666f, 6.9423738f};

    KinectMeshNode();
    ~KinectMeshNode() override;
    KinectMeshNode(const KinectMeshNode&) = delete;
    KinectMeshNode& operator=(const KinectMeshNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The whole per-frame pipeline; false when nothing was generated.
    bool GenerateMesh(RenderContext* context, RenderManager* manager);
    // The passes the modifiers share.
    void UpdateVertexDispatchArgs(RenderContext* context);
    // Takes the face buffer (a borrowed one with counter) as the mesh's
    // faces; its counter becomes the face count.
    void SetFaces(RenderContext* context, D3D11::StructuredBuffer* faces);
    // With the effect given (a modifier's own), else the node's generator.
    void SmoothVertices(RenderContext* context, int32_t iterations, BaseShader* effect = nullptr);
    void BuildEdges(RenderContext* context);
    void GenerateNormals(RenderContext* context);
    void ReindexUsedVertices(RenderContext* context);
    // The mesh for another node's shader (semantics MESHPOSITIONBUFFER...).
    void BindMeshParameters(RenderContext* context, RenderManager* manager, BaseShader* shader);
    // Faces to draw once the mesh, its faces and their count exist; the
    // binding goes through BindMeshParameters with the render manager.
    bool HasFacesToDraw() const override;
    uint32_t BindFacesToDraw(RenderContext* context, BaseShader* effect) override;
    // The current mesh read back: x, y, z per vertex, u, v per vertex and
    // four indices per face (none as 0xFFFFFFFF). False when a buffer is
    // missing (outputs untouched) or a count is 0 (only the counts set).
    // The counts are clamped to the buffers' capacities.
    bool ReadBackMesh(std::vector<float>& positions, std::vector<float>& uvs, std::vector<uint32_t>& faces,
                      uint32_t& vertexCount, uint32_t& faceCount);

    // Runs a technique of the generator over the current vertices or faces
    // (indirectly), or over the image grid; the count records are bound as
    // VERTEXCOUNTBUFFER and FACECOUNTBUFFER. False without the technique.
    bool RunOverVertices(RenderContext* context, BaseShader* effect, const char* technique);
    bool RunOverFaces(RenderContext* context, BaseShader* effect, const char* technique);
    // A dispatch argument buffer rebuilt from a count record.
    void BuildDispatchArgs(D3D11::DrawIndirectArgumentBuffer* arguments, D3D11::StructuredBuffer* count,
                           uint32_t maxCount);
    BaseShader* GetGeneratorShader();
    // The world matrix of the last Render (modifiers project through it).
    const Core::Matrix44& GetWorldMatrix() const { return m_worldMatrix; }

    // ---- the current mesh (borrowed)
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_faces = nullptr;
    D3D11::StructuredBuffer* m_vertexCount = nullptr;
    D3D11::StructuredBuffer* m_faceCount = nullptr;
    D3D11::StructuredBuffer* m_edgeHeads = nullptr;
    D3D11::StructuredBuffer* m_edges = nullptr;
    D3D11::StructuredBuffer* m_renderIndices = nullptr;
    D3D11::StructuredBuffer* m_lineIndices = nullptr;
    D3D11::StructuredBuffer* m_triangleIndexCount = nullptr;
    D3D11::StructuredBuffer* m_lineIndexCount = nullptr;
    D3D11::StructuredBuffer* m_polygons = nullptr;
    D3D11::StructuredBuffer* m_polygonIndices = nullptr;
    uint32_t m_imageWidth = 0, m_imageHeight = 0;

    D3D11::DrawIndirectArgumentBuffer* GetVertexDispatchArgs() const { return m_vertexDispatch.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetFaceDispatchArgs() const { return m_faceDispatch.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetSurfaceDrawArgs() const { return m_surfaceDraw.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetLineDrawArgs() const { return m_lineDraw.Get(); }
    const BaseGeometry* GetSurfaceGeometry() const { return m_surfaceGeometry.Get(); }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry.Get(); }
    // Generations that produced vertices since construction.
    uint32_t GetGenerationCount() const { return m_generationCount; }

    Scenegraph::NodeInput m_projectImageNodes{"Project Image Nodes", 1000};
    Scenegraph::NodeInput m_materialInput{"Material", 1000};
    Scenegraph::NodeInput m_colourImageNode{"Colour Image Node", 1};
    Scenegraph::NodeInput m_maskImageNode{"Mask Image Node", 1};
    Scenegraph::NodeInput m_depthImageNode{"Depth Image Node", 1};

    Scenegraph::Envelope m_vertexRandomisation;
    Scenegraph::Envelope m_pivotDistance;
    Scenegraph::Envelope m_maxEdgeLength;
    Scenegraph::Envelope m_lineAlpha;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_invertEnabled;
    Scenegraph::Envelope m_maxCamerasActive;
    Scenegraph::Envelope m_sortKey;
    Scenegraph::Envelope m_smoothingIterations;
    Scenegraph::Envelope m_meshResolutionScale;
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_constantColourAmount;

    // Written directly by the document node between frames.
    Shader* m_renderShader = nullptr;     // not owned; null: the default uber shader
    BaseShader* m_generatorShader = nullptr; // not owned; null: the shared generator
    int32_t m_flatShading = 0;
    int32_t m_renderToShadowsOnly = 0;
    int32_t m_fakeDepthFromLuminance = 0;
    int32_t m_filterDepths = 0;
    int32_t m_flattenDepth = 0;
    float m_constantColour[4] = {1, 1, 1, 1};
    float m_lineColour[4] = {1, 1, 1, 1};
    TessarineResource::MaterialParameters m_material;

private:
    struct Sources {
        D3D11::Texture* colour = nullptr;
        D3D11::Texture* depth = nullptr;
        D3D11::Texture* mask = nullptr;
        D3D11::Texture* geometry = nullptr;
        Core::Matrix44 transform;
    };
    // The colour and depth textures of a "Colour Image Node" link.
    static bool CameraTextures(Scenegraph::BaseNode* node, D3D11::Texture*& colour, D3D11::Texture*& depth,
                               Core::Matrix44& transform);
    void ResolveSources(Sources& sources);
    void ReturnMesh();
    void SetCommonVariables(BaseShader* effect);
    void BindCounts(BaseShader* effect);
    // The modifier and object-deformer children, in child order.
    void RunModifierChildren(RenderContext* context, RenderManager* manager);
    void AddElements(RenderContext* context, RenderManager* manager, Shader* shader);

    Core::Ref<BaseGeometry> m_surfaceGeometry;
    Core::Ref<BaseGeometry> m_lineGeometry;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_surfaceDraw;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_lineDraw;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_faceDispatch;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_vertexDispatch;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    Shader* m_defaultUberShader = nullptr; // one reference
    BaseShader* m_sharedGenerator = nullptr; // one user of the shared effect
    uint32_t m_generationCount = 0;
};
static_assert(KinectMeshNode::kTypeId == kKinectMeshNodeTypeId);

inline constexpr Scenegraph::Parameter<KinectMeshNode> kKinectMeshNodeParameters[] = {
        Scenegraph::Parameter<KinectMeshNode>{&KinectMeshNode::m_meshResolutionScale, "Mesh Resolution Scale", "1"}
                .Feeds("MESHRESOLUTIONSCALE"),
        Scenegraph::Parameter<KinectMeshNode>{&KinectMeshNode::m_pivotDistance, "Pivot Distance"}.Feeds(
                "PIVOTDISTANCE"),
        Scenegraph::Parameter<KinectMeshNode>{&KinectMeshNode::m_maxEdgeLength, "Max Edge Length", "5"}.Feeds(
                "MAXEDGELENGTH"),
        Scenegraph::Parameter<KinectMeshNode>{&KinectMeshNode::m_vertexRandomisation, "Vertex Randomisation"}.Feeds(
                "VERTEXRANDOMISATION"),
        {&KinectMeshNode::m_visible, "Visible", "1"},
        {&KinectMeshNode::m_invertEnabled, "Invert Enabled"},
        {&KinectMeshNode::m_maxCamerasActive, "Max Cameras Active", "4"},
        {&KinectMeshNode::m_smoothingIterations, "Smoothing Iterations"},
        {&KinectMeshNode::m_alpha, "Alpha", "1"},
        {&KinectMeshNode::m_lineAlpha, "Line Alpha", "1"},
        Scenegraph::Parameter<KinectMeshNode>{&KinectMeshNode::m_constantColourAmount, "Constant Colour"}.Feeds(
                "CONSTANTCOLOURAMOUNT"),
        {&KinectMeshNode::m_sortKey, "Sort Key"},
        Scenegraph::ListedBlock<KinectMeshNode, &KinectMeshNode::m_material>(),
};
constexpr const auto& ParametersOf(const KinectMeshNode*) { return kKinectMeshNodeParameters; }

} // namespace Tessarine::Fwd
