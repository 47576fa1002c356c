/*
 * Turns the landmarks of a linked video face tracker into a flat face mesh and draws it as
 * triangles, as lines or as a mask. Render queues a pre-render job, which calls back into
 * UpdateFromTracker; a valid record goes on to UpdateFacePoints, which creates missing buffers and
 * rewrites the positions. The line and triangle geometries share one set of vertex buffers and
 * differ only in their indices, taken from two fixed tables. Until the first landmarks arrive
 * there is no position buffer, and the drawing methods return early. RenderMask draws the same
 * triangles through the generator effect instead of the uber shader.
 */
#include "fwd/geometry/FacialTrackingGeometryNode.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/video/VideoFaceTrackerNode.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_facialTrackingGeometryNodeListed =
        Scenegraph::ListParameterTable("FacialTrackingGeometryNode", kFacialTrackingGeometryNodeParameters);

// Wherever this node is linked in, the video face trackers draw their masks
// with it.
class FacialTrackingMaskMaker final : public FaceMaskMaker {
public:
    // Makes a separate node for each call, so masks share no landmarks or buffers; the caller owns
    // the result.
    std::unique_ptr<FaceMaskGeometry> MakeFaceMask() override { return std::make_unique<FacialTrackingGeometryNode>(); }
};

FacialTrackingMaskMaker g_faceMaskMaker;

} // namespace

namespace GG = GeneratedGeometry;

namespace {

const char* const kFaceEffect = "FaceGeometryShader.fx";
constexpr uint32_t kFacialTrackingMaterialTypeIds[] = {1667, 1871};
constexpr uint32_t kColourRampTypeId = 2027;

// Lays the rows end to end in table order, so {0, 1}, {1, 2} becomes 0, 1, 1, 2, the flat form
// that index buffers need.
template <size_t N> std::vector<uint32_t> Flatten(const uint32_t (*table)[N], uint32_t rows)
{
    std::vector<uint32_t> out;
    for (uint32_t r = 0; r < rows; ++r) out.insert(out.end(), table[r], table[r] + N);
    return out;
}

// Returns a buffer with one reference that the caller must release, or null when creation fails.
// The size is in bytes, four for each 32-bit index.
D3D11::IndexBuffer* MakeFacialIndexBuffer(const std::vector<uint32_t>& indices)
{
    auto* buffer = new D3D11::IndexBuffer();
    if (!buffer->Create(uint32_t(indices.size() * 4), false, indices.data(), false)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

} // namespace

// Each row joins two landmarks by zero-based index. The eyes and lips are closed loops, so their
// last row returns to the start, as {41, 36} does for the first eye, while the jaw and brows stay
// open. The same rows feed the edge buffer, the line indices and the OBJ text, so a change here
// reaches all three.
const uint32_t FacialTrackingGeometryNode::kLines[kLineCount][2] = {
    // jaw (no segment between 6 and 7)
    {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13},
    {13, 14}, {14, 15}, {15, 16},
    // nose bridge
    {27, 28}, {28, 29}, {29, 30},
    // brows
    {17, 18}, {18, 19}, {19, 20}, {20, 21}, {22, 23}, {23, 24}, {24, 25}, {25, 26},
    // nose base
    {30, 31}, {31, 32}, {32, 33}, {33, 34}, {34, 35}, {30, 35},
    // eyes
    {36, 37}, {37, 38}, {38, 39}, {39, 40}, {40, 41}, {41, 36}, {42, 43}, {43, 44}, {44, 45}, {45, 46}, {46, 47},
    {47, 42},
    // outer lips
    {48, 49}, {49, 50}, {50, 51}, {51, 52}, {52, 53}, {53, 54}, {54, 55}, {55, 56}, {56, 57}, {57, 58}, {58, 59},
    {59, 48},
    // inner lips
    {60, 61}, {61, 62}, {62, 63}, {63, 64}, {64, 65}, {65, 66}, {66, 67}, {67, 60},
};

// Indexes the same landmarks as the lines. The eyes and the opening between the inner lips are
// filled too, for example by {36, 37, 41} and {60, 61, 67}, so the mask has no holes there. The
// highest index used is 67, so the vertex buffers must hold at least 68 records.
const uint32_t FacialTrackingGeometryNode::kTriangles[kTriangleCount][3] = {
    {0, 17, 36},  {17, 18, 36}, {18, 37, 36}, {18, 19, 37}, {37, 19, 38}, {19, 20, 38}, {38, 21, 39}, {20, 21, 38},
    {26, 16, 45}, {25, 26, 45}, {24, 25, 44}, {44, 25, 45}, {23, 24, 43}, {43, 24, 44}, {22, 23, 43}, {22, 43, 42},
    {0, 36, 1},   {45, 16, 15}, {21, 27, 39}, {27, 22, 42}, {21, 22, 27}, {36, 41, 1},  {46, 45, 15}, {27, 42, 28},
    {39, 27, 28}, {40, 39, 28}, {42, 47, 28}, {40, 28, 29}, {28, 47, 29}, {46, 15, 14}, {1, 41, 2},   {40, 29, 31},
    {29, 30, 31}, {29, 47, 35}, {30, 29, 35}, {2, 41, 31},  {41, 40, 31}, {47, 46, 35}, {46, 14, 35}, {2, 31, 3},
    {35, 14, 13}, {32, 33, 50}, {50, 33, 51}, {33, 52, 51}, {33, 34, 52}, {34, 35, 52}, {52, 35, 53}, {31, 32, 50},
    {31, 50, 49}, {35, 13, 54}, {53, 35, 54}, {3, 31, 48},  {31, 49, 48}, {54, 13, 12}, {54, 12, 11}, {55, 54, 11},
    {3, 48, 4},   {4, 48, 5},   {48, 59, 5},  {5, 59, 6},   {59, 58, 6},  {56, 55, 10}, {55, 11, 10}, {6, 58, 7},
    {56, 10, 9},  {57, 56, 9},  {57, 9, 8},   {7, 58, 8},   {58, 57, 8},  {36, 37, 41}, {41, 37, 40}, {37, 38, 40},
    {38, 39, 40}, {42, 43, 47}, {47, 44, 46}, {43, 44, 47}, {44, 45, 46}, {31, 30, 32}, {30, 35, 34}, {30, 34, 33},
    {32, 30, 33}, {60, 61, 67}, {63, 64, 65}, {62, 63, 65}, {62, 65, 66}, {67, 62, 66}, {61, 62, 67}, {48, 49, 60},
    {60, 49, 61}, {49, 50, 61}, {50, 51, 61}, {61, 51, 62}, {51, 63, 62}, {51, 52, 63}, {52, 53, 63}, {53, 64, 63},
    {53, 54, 64}, {64, 54, 55}, {65, 64, 55}, {65, 55, 56}, {66, 56, 57}, {66, 65, 56}, {67, 66, 58}, {58, 66, 57},
    {59, 67, 58}, {60, 67, 59}, {48, 60, 59},
};

// The owner is null once the node has been destroyed, and a job that is still queued then does
// nothing.
void FacialTrackingGeometryRenderJob::Execute(RenderContext*, RenderManager*)
{
    if (m_owner) m_owner->UpdateFromTracker();
}

// The two geometries and the job are created here with one reference each, which the destructor
// gives back. The shared effect may be unavailable at this point; ResolveGenerator asks for it
// again later.
FacialTrackingGeometryNode::FacialTrackingGeometryNode()
{
    for (uint32_t id : kFacialTrackingMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    m_colourRamp.AddAcceptedType(kColourRampTypeId);
    m_faceTrackerSource.AddAcceptedType(VideoFaceTrackerNode::kPrime);
    Scenegraph::DeclareParameters(*this, kFacialTrackingGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_faceGeometryShader = AcquireGeneratorEffect(kFaceEffect);
    m_lineGeometry = new BaseGeometry();
    m_triangleGeometry = new BaseGeometry();
    m_renderJob = new FacialTrackingGeometryRenderJob(this);
}

FacialTrackingGeometryNode::~FacialTrackingGeometryNode()
{
    // Clear the back pointer before releasing: the render manager may still hold the job, which
    // would then outlive the node and call into freed memory.
    if (m_renderJob) {
        m_renderJob->m_owner = nullptr;
        m_renderJob->Release();
    }
    if (m_lineGeometry) m_lineGeometry->Release();
    if (m_triangleGeometry) m_triangleGeometry->Release();
    for (D3D11::StructuredBuffer* b : {m_positionBuffer, m_normalBuffer, m_uvBuffer, m_colourBuffer, m_edgeBuffer,
                                       m_vertexCountBuffer, m_lineCountBuffer, m_polygonCountBuffer, m_lineIndices,
                                       m_triangleIndices})
        if (b) b->Release();
    // Give the shared effect back only if it was obtained, so that acquires and releases balance.
    // m_generatorShader may point to the same effect and is therefore not released separately.
    if (m_faceGeometryShader) ReleaseGeneratorEffect(kFaceEffect);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t FacialTrackingGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_faceTrackerSource);
    out.PushBack(&m_materialInput);
    out.PushBack(&m_colourRamp);
    // The 3 must match the number of inputs pushed above; the base class adds its own after them.
    return 3 + Node::GetNodeInputs(out);
}

// The Ref keeps the document's shader alive while the plain pointer is the one used for drawing.
// Passing null clears the choice, and the next ResolveGenerator falls back to the shared effect.
void FacialTrackingGeometryNode::SetGeneratorShader(BaseShader* shader)
{
    m_documentShader = Core::Ref<BaseShader>::Share(shader);
    m_generatorShader = shader;
}

void FacialTrackingGeometryNode::ResolveGenerator()
{
    // A node made before the device takes the shared effect now.
    if (!m_faceGeometryShader) m_faceGeometryShader = AcquireGeneratorEffect(kFaceEffect);
    // Only an empty choice is filled, so a shader set by the document keeps precedence.
    if (!m_generatorShader) m_generatorShader = m_faceGeometryShader;
}

// Every early return leaves the landmarks and buffers as they were, so when the tracker loses the
// face the mesh stays at its last known position.
void FacialTrackingGeometryNode::UpdateFromTracker()
{
    ResolveGenerator();
    // The first linked node, when it is a video face tracker that found a face.
    Scenegraph::BaseNode* linked = m_faceTrackerSource.GetNumLinks() ? m_faceTrackerSource.GetNode(0) : nullptr;
    // The type check must come before the cast below. Only the first link counts: a tracker linked
    // second is not looked at.
    if (!linked || !linked->IsKindOf(VideoFaceTrackerNode::kTypeId)) return;
    const FaceRecord& record = static_cast<VideoFaceTrackerNode*>(linked)->GetLandmarkRecord();
    if (record.m_valid) UpdateFacePoints(record.m_landmarks);
}

// Runs on every landmark update but creates only the buffers that are still null, so after the
// first success the vertex data here is not written again.
void FacialTrackingGeometryNode::CreateBuffers()
{
    namespace OC = ObjectCompute;
    const uint32_t n = kLandmarkCount;
    if (!m_positionBuffer) {
        std::vector<float> positions(n * 4, 0.0f);
        // Positions are float4 records, and w must be 1 for the points to be moved by a world
        // matrix's translation.
        for (uint32_t i = 0; i < n; ++i) positions[i * 4 + 3] = 1.0f;
        auto* buffer = new D3D11::StructuredBuffer();
        if (buffer->Create(n, 16, true, false, positions.data())) m_positionBuffer = buffer;
        else buffer->Release();
    }
    if (!m_normalBuffer) {
        std::vector<float> normals(n * 4, 0.0f);
        // The mesh lies flat in the z = 0 plane, so one normal, (0, 0, 1), does for all landmarks.
        for (uint32_t i = 0; i < n; ++i) normals[i * 4 + 2] = 1.0f;
        m_normalBuffer = OC::Make(n, 16, normals.data());
    }
    // Texture coordinates as the shaders read them: (u, v, 0, 0) records.
    if (!m_uvBuffer) m_uvBuffer = OC::Make(n, 16, std::vector<float>(n * 4, 0.0f).data());
    // Opaque white, as the shaders read colours: float4 records.
    if (!m_colourBuffer) m_colourBuffer = OC::Make(n, 16, std::vector<float>(n * 4, 1.0f).data());
    if (!m_edgeBuffer) {
        std::vector<uint32_t> edges(kLineCount * 4, 0);
        // An edge record is four integers, with the landmarks in the first two and zeros in the
        // rest: {27, 28} is stored as 27, 28, 0, 0.
        for (uint32_t e = 0; e < kLineCount; ++e) edges[e * 4] = kLines[e][0], edges[e * 4 + 1] = kLines[e][1];
        m_edgeBuffer = OC::Make(kLineCount, 16, edges.data());
    }
    // Each count goes in the first of four integers, and the other three stay zero.
    const uint32_t vertexCount[4] = {n, 0, 0, 0}, lineCount[4] = {kLineCount, 0, 0, 0};
    if (!m_vertexCountBuffer) m_vertexCountBuffer = OC::Make(4, 4, vertexCount);
    if (!m_lineCountBuffer) m_lineCountBuffer = OC::Make(4, 4, lineCount);
    if (!m_polygonCountBuffer) m_polygonCountBuffer = OC::Make(4, 4, vertexCount);

    const std::vector<uint32_t> lines = Flatten(kLines, kLineCount);
    const std::vector<uint32_t> triangles = Flatten(kTriangles, kTriangleCount);
    if (!m_lineIndices) {
        m_lineIndices = OC::Make(uint32_t(lines.size()), 4, lines.data());
        // The indices are kept twice: the structured buffer is handed to shaders as data, and this
        // index buffer goes to the geometry. The local reference is dropped once the geometry has
        // been given it.
        if (D3D11::IndexBuffer* indices = MakeFacialIndexBuffer(lines)) {
            m_lineGeometry->SetIndexBuffer(indices);
            indices->Release();
        }
    }
    if (!m_triangleIndices) {
        m_triangleIndices = OC::Make(uint32_t(triangles.size()), 4, triangles.data());
        if (D3D11::IndexBuffer* indices = MakeFacialIndexBuffer(triangles)) {
            m_triangleGeometry->SetIndexBuffer(indices);
            indices->Release();
        }
    }
}

// Expects kLandmarkCount (x, y) pairs and ignores null. The points are copied first, so the
// caller's array need not outlive the call, and BuildObj can later read them without touching the
// GPU.
void FacialTrackingGeometryNode::UpdateFacePoints(const float (*points)[2], const void*)
{
    ResolveGenerator();
    if (!m_generatorShader || !points) return;
    std::copy(&points[0][0], &points[0][0] + kLandmarkCount * 2, &m_landmarks[0][0]);
    CreateBuffers();

    // The bounds are fixed, not measured from the points, so they enclose the face only while the
    // landmarks stay within -1..1. The small depth keeps the flat mesh from having a box of zero
    // thickness.
    const float lo[3] = {-1.0f, -1.0f, -0.01f}, hi[3] = {1.0f, 1.0f, 0.01f};
    struct Shape {
        BaseGeometry* m_geometry;
        uint32_t m_primitives;
        Platform::Gpu::PrimitiveTopology m_topology;
        D3D11::StructuredBuffer* m_indices;
    };
    for (const Shape& s : {Shape{m_lineGeometry, kLineCount, Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST, m_lineIndices},
                           Shape{m_triangleGeometry, kTriangleCount, Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST,
                                 m_triangleIndices}}) {
        // Refilled on every update because CreateBuffers may only just have made some of these
        // buffers. A missing index buffer gives an index count of 0.
        s.m_geometry->m_vertexCount = kLandmarkCount;
        s.m_geometry->m_primitiveCount = s.m_primitives;
        s.m_geometry->m_topology = s.m_topology;
        s.m_geometry->SetBounds(lo, hi);
        s.m_geometry->m_positions = m_positionBuffer;
        s.m_geometry->m_normals = m_normalBuffer;
        s.m_geometry->m_uvs = m_uvBuffer;
        s.m_geometry->m_colours = m_colourBuffer;
        s.m_geometry->m_indices = s.m_indices;
        s.m_geometry->m_indexCount = s.m_indices ? s.m_indices->GetElementCount() : 0;
    }

    if (!m_positionBuffer) return;
    // If the lock fails, the buffer keeps the previous positions although m_landmarks already
    // holds the new ones.
    if (auto* p = static_cast<float*>(m_positionBuffer->Lock())) {
        for (uint32_t i = 0; i < kLandmarkCount; ++i) {
            p[i * 4] = m_landmarks[i][0];
            p[i * 4 + 1] = m_landmarks[i][1];
            p[i * 4 + 2] = 0.0f;
            p[i * 4 + 3] = 1.0f;
        }
        m_positionBuffer->Unlock();
    }
}

// Returns false without drawing while there is no effect, position buffer, primitive count or
// "RenderMask" technique. A null source texture is accepted, and the blend is then sent as 0
// instead of 1.
bool FacialTrackingGeometryNode::RenderMask(RenderContext* context, D3D11::Texture* sourceTexture)
{
    ResolveGenerator();
    BaseShader* effect = m_generatorShader;
    if (!effect || !m_positionBuffer || !m_triangleGeometry || m_triangleGeometry->m_primitiveCount == 0) return false;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("RenderMask");
    if (!technique) return false;
    effect->SetStructuredBuffer("POSITIONBUFFER", m_positionBuffer);
    effect->SetTexture("SOURCETEXTURE", sourceTexture);
    effect->SetFloat("SOURCETEXTUREBLEND", sourceTexture ? 1.0f : 0.0f);
    if (!effect->SetTechnique(technique)) return false;
    return m_triangleGeometry->Render(context, effect);
}

std::string FacialTrackingGeometryNode::ObjText() const
{
    return BuildObj().GetText();
}

bool FacialTrackingGeometryNode::SaveObj(const std::string& path) const
{
    return BuildObj().Save(path);
}

ObjWriter FacialTrackingGeometryNode::BuildObj() const
{
    ObjWriter obj;
    obj.Object("FaceTracker");
    obj.Group("layer");
    // Vertices are written in landmark order so that the indices in kLines refer to the right
    // points; z is 0 throughout.
    for (const auto& point : m_landmarks) obj.Vertex(point[0], point[1], 0.0f);
    for (const auto& line : kLines) obj.Edge(line[0], line[1]);
    obj.BlankLine();
    return obj;
}

void FacialTrackingGeometryNode::GetGeometryBounds(float bounds[6]) const
{
    if (m_lineGeometry && m_lineGeometry->m_vertexCount > 0) {
        m_lineGeometry->GetBounds(bounds);
        return;
    }
    // Before the first landmarks the result is a box from -1 to 1 on every axis, so callers still
    // get a usable size.
    const float unit[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(unit, unit + 6, bounds);
}

// The counts are the fixed table sizes even before the buffers exist, when the buffer pointers are
// still null. The deform effect and state are the same ones that Render uses.
bool FacialTrackingGeometryNode::FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                                                    float)
{
    GG::InstanceSource source;
    source.m_own = {m_positionBuffer, m_normalBuffer, m_uvBuffer, m_colourBuffer};
    source.m_wingedEdges = m_edgeBuffer;
    source.m_triangleIndices = m_triangleIndices;
    source.m_vertexCount = kLandmarkCount;
    source.m_triangleCount = kTriangleCount;
    source.m_wingedEdgeCount = kLineCount;
    GetGeometryBounds(source.m_bounds);
    source.m_colour = m_lineColour;
    return GG::FillObjectInstance(record, context, prepare, *this, m_deformEffect, m_deform, source);
}

void FacialTrackingGeometryNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!m_lineGeometry || m_lineGeometry->m_vertexCount == 0) return;
    GG::DrawBounds(static_cast<RenderContext*>(context), m_boxDrawer, m_lineGeometry, m_worldMatrix);
}

// The job is queued before the return for a missing position buffer, and that order matters: a
// linked tracker's landmarks arrive through the job, so returning first would leave the node
// empty. Everything changed on the context for this node is reset or restored at the end.
void FacialTrackingGeometryNode::Render(Scenegraph::RenderContext* baseContext,
                                        Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Shader* shader = m_defaultUberShader;
    if (!shader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // Once a frame, however many views draw the node.
    if (manager && m_renderJob->GetUsageCount() == 0) manager->AddPreRenderOperation(m_renderJob);
    // Nothing to draw before the first landmarks.
    if (!m_lineGeometry || !m_positionBuffer || !manager) return;
    context->m_drawSettings.Reset();

    const GG::VertexBuffers own{m_positionBuffer, m_normalBuffer, m_uvBuffer, m_colourBuffer};
    ObjectGeometryState& g = context->m_objectDeformContext;
    // Start from an empty state so that no stream set for another object is drawn here. When no
    // deformer supplies the vertices, the node's own buffers are set instead.
    g.Reset();
    if (!GG::ApplyDeformers(*this, context, manager, m_deformEffect.Get(), kLandmarkCount, own, m_deform))
        GG::SetDrawOverrides(g, own);
    // Set again so that the draws below use the node's own matrix, whatever the deformers did with
    // the context.
    context->m_world = m_worldMatrix;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // An invisible node still submits its elements, only with drawing disabled, and the object
    // index still advances. The saved value is put back below so that later nodes are not hidden
    // as well.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    if (m_showPolygons) {
        // Must follow the deform step above, which decides the streams held in the state.
        GG::UseStateStreams(*m_triangleGeometry, g);
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_triangleGeometry, shader))
            GG::ApplyMaterialToElement(*element, material, m_material, this);
    }
    if (m_showLines) {
        GG::AddOutlineLines(context, *manager, *m_lineGeometry, shader, m_lineColour, material, m_material, this);
    }
    // Clear the overrides so that the next object drawn with this context does not pick up the
    // face's vertex buffers.
    context->m_objectDeformContext.Reset();
    context->m_drawSettings.Reset();
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

} // namespace Tessarine::Fwd
