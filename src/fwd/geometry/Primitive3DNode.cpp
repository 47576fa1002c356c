/*
 * Turns the shape fields into mesh data, uploads it to structured buffers and queues it for
 * drawing. Update and ProcessFrame lead to UpdateGeometry, which compares a key of the fields with
 * the last build and, when they differ, runs Generate, Upload and CreateLineGeometry. Render
 * builds nothing, so UpdateGeometry has to run first. It picks shader and material, fills the
 * context's geometry state from deformed copies where present and from the mesh otherwise, then
 * queues the surface and, if visible, the edges. Surface, edges and geometry state share the
 * buffers in m_buffers, so a rebuild replaces them together.
 */
#include "fwd/geometry/Primitive3DNode.h"

#include "core/math/Colour.h"
#include "core/system/LogMessage.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/geometry/PrimitiveMeshGenerators.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

#include <algorithm>
#include <numeric>

namespace Tessarine::Fwd {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_primitive3DParametersListed =
        Scenegraph::ListParameterTable("Primitive3DNode", kPrimitive3DNodeParameters);

// Type ids of the nodes the "Material" input takes: material nodes,
// multi-material selectors and input selectors.
constexpr uint32_t kPrimitive3DMaterialTypeIds[] = {1667, 1871, 2111};
constexpr float kCurvedPlaneArc = 2.0f;
constexpr const char* kPrimitive3DSource = "Primitive3DNode.cpp";
// Corners (and points) of one shape at most: the largest counts of planes
// and line arrays would not fit in memory or in 32-bit indices.
constexpr uint64_t kMaxCorners = uint64_t(1) << 24;

// Clamps while the value is still signed, so a negative count ends at lo. With limits 1 and 16384,
// -5 gives 1; cast first, it would be 4294967291 and end at the upper limit. The result is never
// negative as long as lo is not.
uint32_t Clamp(int32_t value, int32_t lo, int32_t hi)
{
    return uint32_t(std::clamp(value, lo, hi));
}

// Works out the element count from the byte size, so the vector's item type need not match the GPU
// element. Eight uint32_t words at elementSize 16 are 32 bytes, hence 2 elements. Bytes that don't
// fill a whole element are dropped by the division.
template <class T> D3D11::StructuredBuffer* Make(const std::vector<T>& data, uint32_t elementSize)
{
    return ObjectCompute::Make(uint32_t(data.size() * sizeof(T) / elementSize), elementSize, data.data());
}

// Texture coordinates (two a point) as the shaders read them: one float4
// record each, (u, v, 0, 0).
D3D11::StructuredBuffer* MakeUVs(const std::vector<float>& uvs)
{
    // Two floats a point grow to four, and the zero fill supplies the last two. The source index i
    // steps by 2, so a record starts at i * 2: point 1 has i = 2 and writes records[4] and
    // records[5].
    std::vector<float> records(uvs.size() * 2, 0.0f);
    for (size_t i = 0; i + 1 < uvs.size(); i += 2) {
        records[i * 2] = uvs[i];
        records[i * 2 + 1] = uvs[i + 1];
    }
    return Make(records, 16);
}

// Four words (count, 0, 0, 0).
D3D11::StructuredBuffer* CountRecord(uint32_t count)
{
    // The record is uploaded as four elements of 4 bytes, not as one of 16.
    const uint32_t words[4] = {count, 0, 0, 0};
    return ObjectCompute::Make(4, 4, words);
}

} // namespace

Primitive3DNode::Primitive3DNode()
{
    for (uint32_t id : kPrimitive3DMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    m_shaderInput.AddAcceptedType(Scenegraph::BaseResourceModifierNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kPrimitive3DNodeParameters);
    // A shape made without a document is lit and casts shadows, as a
    // document's material group starts.
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_lastGeometryState.Reset();
}

// Each resource goes back the way it came: the mesh by Release, the borrowed points to the cache,
// the shared effect and the default shader through their own release calls. The deformation
// members start out null, hence the tests.
Primitive3DNode::~Primitive3DNode()
{
    ReleaseMesh();
    if (m_cleanupJob) {
        // Buffers still pending go back now: the job may never run again.
        m_cleanupJob->Execute(nullptr, nullptr);
        m_cleanupJob->Release();
    }
    if (m_previousDeformedPoints) ObjectCompute::GiveBack(m_previousDeformedPoints);
    if (m_deformShader) ReleaseObjectEffect(ObjectEffect::kDeform);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

// The returned total covers the two inputs pushed here, those the own material pushes for its
// textures and those of the base class. An input added here has to raise the 2 as well.
int32_t Primitive3DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materialInput);
    out.PushBack(&m_shaderInput);
    const int32_t textures = m_material.GetNodeInputs(out);
    return 2 + textures + Node::GetNodeInputs(out);
}

// Passing null clears the own shader, and Render then falls back to the default uber shader.
void Primitive3DNode::SetMaterialShader(Shader* shader)
{
    m_materialShader = Core::Ref<Shader>::Share(shader);
}

// Runs the linked modifiers in link order on the own material's slot, each seeing what the earlier
// ones left there. Links to other node types are passed over. Without a context the slot is
// updated at time 0.
Shader* Primitive3DNode::ReplacedShader(Scenegraph::RenderContext* context)
{
    // The slot starts empty every frame, so a modifier that stops offering
    // a shader gives the shape back its own.
    Scenegraph::ExposedShader& slot = m_material.m_shader;
    slot.m_currentShader = nullptr;
    slot.Update(context ? context->m_time : 0.0f);
    for (uint32_t i = 0; i < m_shaderInput.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_shaderInput.GetNode(i);
        if (node && node->IsKindOf(Scenegraph::BaseResourceModifierNode::kTypeId))
            static_cast<Scenegraph::BaseResourceModifierNode*>(node)->ApplyToResource(&slot, context);
    }
    // Resource modifiers carry the compiled uber shader as its base class.
    return static_cast<Shader*>(static_cast<Core::BaseUberShader*>(slot.m_currentShader));
}

void Primitive3DNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                             Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // The last geometry state names buffers of this node, which UpdateGeometry may release just
    // below, so it is emptied first. ProcessFrame keeps the same order.
    m_lastGeometryState.Reset();
    UpdateGeometry();
}

void Primitive3DNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!context) return;
    // A disabled or out-of-range shape gives up its frame resources, yet its mesh is still kept up
    // to date below, so nodes that read the mesh find the current shape.
    if (!m_enabled || !IsInRangeAt(context->m_time)) ReleaseFrameResources();
    m_lastGeometryState.Reset();
    UpdateGeometry();
}

// ---- the mesh

Primitive3DNode::BuildKey Primitive3DNode::CurrentKey() const
{
    // The key has to hold each field that Generate reads; one left out could change without
    // causing a rebuild. Tessellation is absent because it is handed over per draw and does not
    // alter the mesh. Counts are stored unclamped, so a sphere going from 1 to 2 subdivisions is
    // rebuilt although both clamp to 2.
    BuildKey key;
    key.m_type = m_primitiveType;
    key.m_subdivisionsX = m_subdivisionsX;
    key.m_subdivisionsY = m_subdivisionsY;
    key.m_axis = m_axis;
    key.m_lineArrayRadial = m_lineArrayRadial;
    const float floats[6] = {m_lineThickness, m_radius, m_innerRadius, m_sizeX, m_sizeY, m_sizeZ};
    std::copy(floats, floats + 6, key.m_floats);
    return key;
}

// Drops the buffers, both geometries and the CPU-side remap and counts, leaving every pointer
// null, so a second call does nothing. The build key is left alone; UpdateGeometry replaces it.
void Primitive3DNode::ReleaseMesh()
{
    // The loop variable is a reference to the pointer, so the array entry itself is set to null.
    for (D3D11::StructuredBuffer*& buffer : m_buffers)
        if (buffer) buffer->Release(), buffer = nullptr;
    if (m_meshGeometry) m_meshGeometry->Release(), m_meshGeometry = nullptr;
    if (m_lineGeometry) m_lineGeometry->Release(), m_lineGeometry = nullptr;
    m_cornerRemap.clear();
    m_pointCount = m_edgeCount = 0;
}

// Fills the mesh from the current fields without touching the GPU or the node. False means that
// nothing was built, either because the shape is too large or because the type is unknown.
bool Primitive3DNode::Generate(PrimitiveMesh::Mesh& mesh) const
{
    using namespace PrimitiveMesh;
    const int32_t axis = m_axis;
    // The shapes whose counts the clamps leave unbounded in practice.
    uint64_t corners = 0;
    // Six corners make the two triangles of a cell. A plane of 1000 by 1000 has 6000000 corners
    // and is built; 2000 by 2000 has 24000000 and is refused. The sum is done in 64 bits because a
    // line array at its limits reaches 6 * 65537 * 65536 = 25770196992, which would wrap in 32
    // bits. The clamps must match those in the switch below, or the test would measure another
    // shape than the one built.
    if (m_primitiveType == kPlane)
        corners = 6 * uint64_t(Clamp(m_subdivisionsX, 1, 16384)) * Clamp(m_subdivisionsY, 1, 16384);
    else if (m_primitiveType == kLineArray)
        corners = 6 * uint64_t(Clamp(m_subdivisionsX, 1, 65536) + 1) * Clamp(m_subdivisionsY, 1, 65536);
    if (corners > kMaxCorners) {
        TESS_LOG(2, kPrimitive3DSource, "corners <= 16777216")
            << "Error: shape of " << corners << " corners, more than 16777216; not built.";
        return false;
    }
    // The lower limit differs by shape, for example 3 around a cylinder but 2 for a sphere.
    // Clamping happens only on the way into the builders; the subdivision fields keep what the
    // document node wrote.
    switch (m_primitiveType) {
    case kSphere: BuildSphere(mesh, m_radius, Clamp(m_subdivisionsX, 2, 1024), Clamp(m_subdivisionsY, 2, 1024)); break;
    case kBox: BuildBox(mesh, m_sizeX, m_sizeY, m_sizeZ); break;
    case kPlane:
        BuildPlane(mesh, Clamp(m_subdivisionsX, 1, 16384), Clamp(m_subdivisionsY, 1, 16384), axis, m_sizeX, m_sizeY);
        break;
    case kCylinder:
        BuildCylinder(mesh, m_radius, Clamp(m_subdivisionsX, 3, 1024), Clamp(m_subdivisionsY, 1, 1024), m_radius, axis,
                      m_sizeY);
        break;
    // For a single line the Y count is only a yes or no: any value but zero counts as yes. The
    // line array uses Y as a real count and passes whether the thickness is above zero instead.
    case kLine: BuildLine(mesh, Clamp(m_subdivisionsX, 1, 65536), m_subdivisionsY != 0, axis, m_lineThickness); break;
    case kLineArray:
        // Lines: at least 1, and no more than the 32-bit point indices address.
        BuildLineArray(mesh, Clamp(m_subdivisionsX, 1, 65536), Clamp(m_subdivisionsY, 1, 65536),
                       m_lineThickness > 0.0f, axis, m_lineThickness, m_lineArrayRadial != 0);
        break;
    case kCurvedPlane: BuildCurvedPlane(mesh, kCurvedPlaneArc, Clamp(m_subdivisionsX, 1, 1024)); break;
    case kCircle: BuildCircle(mesh, m_radius, Clamp(m_subdivisionsX, 1, 16384), axis); break;
    // The inner radius comes first and the outer one last. Both are floats, so swapping them would
    // still compile.
    case kRing: BuildRing(mesh, m_innerRadius, Clamp(m_subdivisionsX, 1, 16384), axis, m_radius); break;
    default: return false;
    }
    return true;
}

void Primitive3DNode::UpdateGeometry()
{
    // The axis is corrected in the field itself and before the key is taken, so an axis of 7
    // becomes 2 and does not differ from 2 on the next call.
    m_axis = std::clamp(m_axis, 0, 2);
    const BuildKey key = CurrentKey();
    // An equal key is not enough. The key is stored before Generate runs, so after a refused build
    // it matches although there is no mesh; testing the mesh too makes the next call try again.
    if (m_meshGeometry && key == m_lastBuild) return;
    ReleaseMesh();
    m_lastBuild = key;
    PrimitiveMesh::Mesh mesh;
    if (!Generate(mesh)) return;
    Upload(mesh);
    ++m_buildCount;
}

// Expects m_buffers to be empty, since it overwrites the pointers without releasing them;
// UpdateGeometry calls ReleaseMesh first. The order inside matters as well, because
// CreateLineGeometry reads the point count and the mesh geometry set here.
void Primitive3DNode::Upload(const PrimitiveMesh::Mesh& mesh)
{
    auto& b = m_buffers;
    b[kPoints] = Make(mesh.m_points, 16);
    b[kPointNormals] = Make(mesh.m_pointNormals, 16);
    b[kPointUVs] = MakeUVs(mesh.m_pointUVs);
    b[kCornerNormals] = Make(mesh.m_cornerNormals, 16);
    b[kCornerTangents] = Make(mesh.m_cornerTangents, 16);
    b[kCornerUVs] = Make(mesh.m_cornerUVs, 8);
    b[kCornerRemap] = Make(mesh.m_cornerRemap, 4);
    b[kTriangleCount] = CountRecord(mesh.m_primitiveCount);
    b[kPolygonCount] = CountRecord(mesh.m_polygonCount);
    b[kPolygonList] = Make(mesh.m_polygonList, 8);
    b[kPolygonIndices] = Make(mesh.m_polygonIndices, 4);
    m_pointCount = mesh.GetPointCount();
    m_cornerRemap = mesh.m_cornerRemap;

    auto* geometry = new BaseGeometry();
    // The bounds are symmetric about the local origin: half-extents of (1, 2, 3) give (-1, -2, -3)
    // to (1, 2, 3).
    const float lo[3] = {-mesh.m_halfExtents[0], -mesh.m_halfExtents[1], -mesh.m_halfExtents[2]};
    geometry->SetBounds(lo, mesh.m_halfExtents);
    geometry->m_vertexCount = mesh.GetCornerCount();
    geometry->m_primitiveCount = mesh.m_primitiveCount;
    if (mesh.m_lineList) geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    // The shaders read every corner's point through the remap.
    geometry->m_positions = b[kPoints];
    geometry->m_normals = b[kPointNormals];
    geometry->m_uvs = b[kPointUVs];
    geometry->m_indices = b[kCornerRemap];
    geometry->m_indexCount = mesh.GetCornerCount();
    // The uber shader draws every corner with the corner's own normal, UV
    // and tangent, so a box shows flat faces and a sphere's seam keeps its
    // UVs; effects that read by point draw the point streams above.
    std::vector<uint32_t> corners(mesh.GetCornerCount());
    std::iota(corners.begin(), corners.end(), 0u);
    b[kCornerList] = Make(corners, 4);
    geometry->m_cornerList = b[kCornerList];
    geometry->m_cornerPoints = b[kCornerRemap];
    geometry->m_cornerNormals = b[kCornerNormals];
    geometry->m_cornerUVs = b[kCornerUVs];
    // Without a corner list buffer the count stays 0, so the geometry never announces corners that
    // it has no list for.
    geometry->m_cornerCount = b[kCornerList] ? mesh.GetCornerCount() : 0;
    // Set before the line geometry is made, which copies its bounds from here.
    m_meshGeometry = geometry;
    CreateLineGeometry(mesh);

    // Without a point buffer the adjacency, colour and point count buffers stay null, and Render
    // returns before drawing.
    if (!b[kPoints]) return;
    const PrimitiveMesh::PointLists triangles = PrimitiveMesh::BuildPointTriangles(m_cornerRemap, m_pointCount);
    b[kPointPolygonList] = Make(triangles.m_list, 8);
    b[kPointPolygonIndices] = Make(triangles.m_items, 4);
    // One packed white for each point, used by DrawLines when no deformer has painted colours.
    b[kPointColours] = Make(std::vector<uint32_t>(m_pointCount, 0xFFFFFFFFu), 4);
    b[kPointCount] = CountRecord(m_pointCount);
}

// Derives the edges from the polygons, not the triangles, so the lines follow polygon outlines.
// The edge table then feeds three things: the edge records, the index pairs for drawing and the
// neighbour lists of the points.
void Primitive3DNode::CreateLineGeometry(const PrimitiveMesh::Mesh& mesh)
{
    const std::vector<PrimitiveMesh::EdgeRecord> edges = PrimitiveMesh::BuildEdgeTable(
        mesh.m_polygonIndices.data(), mesh.m_polygonList.data(), mesh.m_polygonCount, m_pointCount);
    m_edgeCount = uint32_t(edges.size());
    std::vector<uint32_t> words(edges.size() * 4), pairs(edges.size() * 2);
    for (size_t e = 0; e < edges.size(); ++e) {
        const PrimitiveMesh::EdgeRecord& r = edges[e];
        // An edge takes four words, its two points and then m_first and m_second, uploaded as one
        // 16-byte element. The pairs keep only the two points: edge 3 fills words 12 to 15 and
        // pairs 6 and 7.
        words[4 * e] = r.m_lo, words[4 * e + 1] = r.m_hi, words[4 * e + 2] = r.m_first, words[4 * e + 3] = r.m_second;
        pairs[2 * e] = r.m_lo, pairs[2 * e + 1] = r.m_hi;
    }
    m_buffers[kEdges] = Make(words, 16);
    m_buffers[kEdgePairs] = Make(pairs, 4);

    auto* lines = new BaseGeometry();
    float bounds[6];
    m_meshGeometry->GetBounds(bounds);
    lines->SetBounds(bounds, bounds + 3);
    lines->m_vertexCount = m_pointCount;
    lines->m_primitiveCount = m_edgeCount;
    lines->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    if (!pairs.empty()) {
        auto* indices = new D3D11::IndexBuffer();
        // The size is in bytes, four for each index. If creation fails, the geometry goes without
        // an index buffer but still gets the structured indices below. The Release gives up this
        // function's own reference in both cases.
        if (indices->Create(uint32_t(pairs.size() * 4), false, pairs.data(), false)) lines->SetIndexBuffer(indices);
        indices->Release();
    }
    // The same pairs as structured indices, for the line passes.
    lines->m_indices = m_buffers[kEdgePairs];
    lines->m_indexCount = uint32_t(pairs.size());
    m_lineGeometry = lines;

    const PrimitiveMesh::PointLists around = PrimitiveMesh::BuildPointNeighbours(edges, m_pointCount);
    m_buffers[kPointEdgeList] = Make(around.m_list, 8);
    m_buffers[kPointNeighbours] = Make(around.m_items, 4);
}

void Primitive3DNode::GetBounds(float bounds[6]) const
{
    if (m_meshGeometry) {
        m_meshGeometry->GetBounds(bounds);
        return;
    }
    const float unit[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(unit, unit + 6, bounds);
}

const TessarineResource::MaterialParameters* Primitive3DNode::FindLinkedMaterial(const Scenegraph::NodeInput& input,
                                                                               float time, RenderContext* context)
{
    // The first link that yields a material ends the search; links that are empty, disabled, out
    // of range or of another type are skipped. The result points into the linked node, so it must
    // not be kept beyond that node's life.
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        // An input selector stands for the material linked at its selected
        // index; past its links this link yields nothing.
        if (node && node->IsKindOf(Scenegraph::InputSelectorModifierNode::kTypeId))
            node = static_cast<Scenegraph::InputSelectorModifierNode*>(node)->GetSelectedNode();
        // By now node may be the one a selector chose, so the enabled flag and time range tested
        // are those of the chosen node, not of the selector.
        if (!node || !node->m_enabled || !node->IsInRangeAt(time)) continue;
        if (node->GetTypeId() == TessarineResource::MaterialNode::kTypeId)
            return &static_cast<TessarineResource::MaterialNode*>(node)->m_parameters;
        if (node->GetTypeId() == MultiMaterialSelectNode::kTypeId) {
            auto* select = static_cast<MultiMaterialSelectNode*>(node);
            // This changes the context even before a material is known, which is why the empty
            // case below has to clear the selection again.
            if (context) select->ApplyToRenderContext(context);
            if (const TessarineResource::MaterialParameters* first = select->GetFirstMaterial()) return first;
            // Without materials it leaves no selection for the next link.
            if (context) context->m_drawSettings.m_materialSelectTexture = nullptr;
        }
    }
    return nullptr;
}

// Narrower than FindLinkedMaterial: the time range is not tested, and neither input selectors nor
// multi-material nodes are resolved.
const TessarineResource::MaterialParameters* Primitive3DNode::FirstLinkedMaterial(const Scenegraph::NodeInput& input)
{
    if (input.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* node = input.GetNode(0);
    if (!node || !node->m_enabled || node->GetTypeId() != TessarineResource::MaterialNode::kTypeId) return nullptr;
    return &static_cast<TessarineResource::MaterialNode*>(node)->m_parameters;
}

Primitive3DNode::ElementSettings Primitive3DNode::ElementSettingsOf(const TessarineResource::MaterialParameters& material)
{
    using P = TessarineResource::MaterialParameters;
    ElementSettings settings;
    settings.m_sortBias = material.Value(P::kAlphaSortBias);
    settings.m_alphaMode = material.m_modes[P::kAlphaMode];
    settings.m_castsShadows = material.m_modes[P::kCastsShadows] != 0;
    settings.m_lit = material.m_modes[P::kLit] != 0;
    return settings;
}

void Primitive3DNode::ElementSettings::ApplyTo(EffectRenderElement& element, Scenegraph::BaseNode* owner) const
{
    element.m_node = owner;
    element.m_lit = element.MaterialsLit(m_lit);
    element.m_sortPriority = m_sortBias;
    element.m_blended = m_alphaMode > 1;
    element.m_alphaMode = m_alphaMode;
    element.m_castsShadows = m_castsShadows;
}

// Fills the node's state from scratch, so nothing stays from a material linked earlier, then
// copies it to the context. Later changes to the context's copy, such as the line material in
// DrawLines, don't reach the one GetMaterialState returns. The reference returned is to the linked
// node's parameters or to m_material.
const TessarineResource::MaterialParameters& Primitive3DNode::GetMaterial(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    const TessarineResource::MaterialParameters* linked =
        FindLinkedMaterial(m_materialInput, context ? context->m_time : 0.0f, context);
    const TessarineResource::MaterialParameters& material = linked ? *linked : m_material;
    m_materialState.Reset();
    MaterialNode::FillShadingState(material, m_materialState, baseContext);
    if (context) context->m_materialState = m_materialState;
    return material;
}

// ---- drawing

Core::Matrix44 Primitive3DNode::BoxMatrix(const float bounds[6], const Core::Matrix44& world)
{
    Core::Matrix44 box;
    // The box being scaled runs from -1 to 1, so half the bounds' size is the scale. Bounds of -1
    // to 3 on x give scale 2 and centre 1, which takes -1 to -1 and 1 to 3.
    box.SetScale((bounds[3] - bounds[0]) * 0.5f, (bounds[4] - bounds[1]) * 0.5f, (bounds[5] - bounds[2]) * 0.5f);
    for (int i = 0; i < 3; ++i) box.m[3][i] = (bounds[i] + bounds[i + 3]) * 0.5f;
    // Row 3 holds the translation, so points multiply from the left and the box matrix applies
    // before the world matrix.
    return box * world;
}

void Primitive3DNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!m_meshGeometry || !context) return;
    float bounds[6];
    m_meshGeometry->GetBounds(bounds);
    m_boxDrawer.Draw(static_cast<RenderContext*>(context), m_boxDrawer.m_boxLines, BoxMatrix(bounds, m_worldMatrix),
                     Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
}

void Primitive3DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Shader* shader = ReplacedShader(context);
    // A shader from the linked modifiers comes first, then the own material's, then the default
    // one.
    if (!shader) shader = m_materialShader ? m_materialShader.Get() : m_defaultUberShader;
    if (!shader) return;
    // The matrices are set before the mesh is tested, so the context receives them even when the
    // shape has nothing to draw.
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    if (!m_meshGeometry || !m_buffers[kPoints] || !manager) return;
    // Has to come before GetMaterial, which may put a multi-material selection into these
    // settings; a reset after it would lose that.
    context->m_drawSettings.Reset();

    ApplyDeformers(context, manager);
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.m_indexBuffer = m_buffers[kCornerRemap];
    g.m_tangentBuffer = m_buffers[kCornerTangents];
    // From here on, only empty slots are filled, so the deformed copies that ApplyDeformers left
    // stay in place. m_normalBuffer and m_uvBuffers[0] are read by corner, while the vertex slots
    // are read by point, so the two kinds must not be mixed.
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_buffers[kPoints];
    if (!g.m_undeformedPositionBuffer) g.m_undeformedPositionBuffer = m_buffers[kPoints];
    if (!g.m_normalBuffer) g.m_normalBuffer = m_buffers[kCornerNormals];
    if (!g.m_vertexNormalBuffer) g.m_vertexNormalBuffer = m_buffers[kPointNormals];
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = m_buffers[kCornerUVs];
    if (!g.m_vertexUVBuffer) g.m_vertexUVBuffer = m_buffers[kPointUVs];
    if (!g.m_pointCountBuffer) g.m_pointCountBuffer = m_buffers[kPointCount];
    if (!g.m_triangleCountBuffer) g.m_triangleCountBuffer = m_buffers[kTriangleCount];
    g.m_wingedEdgeBuffer = m_buffers[kEdges];
    // The draw reads each point's position, normal and UV through the mesh
    // geometry: this frame's deformed copies when the deformers ran.
    m_meshGeometry->m_positions = g.m_objectPositionBuffer;
    m_meshGeometry->m_normals = g.m_vertexNormalBuffer;
    m_meshGeometry->m_uvs = g.m_vertexUVBuffer;
    // By corner: this frame's corner normals (made again from the moved
    // points, under "Normal Smoothing Angle", when the deformers ran).
    m_meshGeometry->m_cornerNormals = g.m_normalBuffer;
    m_meshGeometry->m_cornerUVs = g.m_uvBuffers[0];
    // The shape's own colours are white: only colours the deformers painted
    // this frame are drawn.
    m_meshGeometry->m_colours = g.m_colourBuffer;

    const ElementSettings settings = ElementSettingsOf(GetMaterial(context));
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // A hidden surface goes through the same steps with drawing switched off, so that the lines
    // can still be queued after it. The saved value returns at the end, because DrawLines also
    // changes the flag.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    g.m_tessellation = m_tessellationEnabled;
    g.m_maxTessellationFactor = m_maxTessellationFactor.GetValue();
    Scenegraph::ObjectDrawSettings& draw = context->m_drawSettings;
    draw.m_maxSubdivisionDistance = m_subdivisionDistance.GetValue();
    draw.m_minSubdivisionDistance = m_subdivisionNearDistance.GetValue();
    draw.m_growTime = m_reveal.GetValue();
    draw.m_growBackTime = m_revealBack.GetValue();

    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_meshGeometry, shader)) {
        settings.ApplyTo(*element, this);
        element->m_growing = g.m_perPointGrowTimes != 0;
    }
    // The lines need the geometry state filled above, so they are queued before it is reset.
    if (m_lineMaterial.m_visible.GetValue() > 0.001f) DrawLines(context, manager, shader, settings);

    m_lastGeometryState = g;
    if (!m_lastGeometryState.m_objectPositionBuffer) m_lastGeometryState.m_objectPositionBuffer = m_buffers[kPoints];
    // The next object's render also fills only the slots it finds empty, so buffers left here
    // would be taken for its own.
    g.Reset();
    context->m_drawSettings.Reset();
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

// Works on the state Render prepared and leaves its changes to the draw flag, materials and
// tessellation in the context; Render restores the flag and resets the geometry state afterwards.
void Primitive3DNode::DrawLines(RenderContext* context, RenderManager* manager, Shader* shader,
                                const ElementSettings& settings)
{
    const TessarineResource::LineMaterial& lines = m_lineMaterial;
    // The lines show even where the surface is hidden.
    context->m_drawEnabled = 1;
    context->m_materialState.SetLineMaterial(lines);
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.SetLineMaterial(lines);
    g.m_tessellation = 0;
    g.m_wingedEdgeBuffer = m_buffers[kEdges];
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_buffers[kPoints];
    if (!g.m_objectPositionBuffer || !m_lineGeometry || m_lineGeometry->m_indexCount == 0) return;
    // The edges read the same (deformed) points as the surface.
    m_lineGeometry->m_positions = g.m_objectPositionBuffer;
    m_lineGeometry->m_normals = g.m_vertexNormalBuffer;
    m_lineGeometry->m_uvs = g.m_vertexUVBuffer;
    // Unlike the surface, whose colour slot may stay null, the lines fall back to the white point
    // colours.
    m_lineGeometry->m_colours = g.m_colourBuffer ? g.m_colourBuffer : m_buffers[kPointColours];
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_lineGeometry, shader)) {
        // ElementSettings::ApplyTo is not used here: lines are blended and unlit whatever the
        // surface's material says, and take only its sort bias, so both sort with the same
        // priority.
        element->m_node = this;
        element->m_blended = true;
        element->m_oit = false;
        element->m_lit = false;
        element->m_frustumCull = false;
        element->m_sortPriority = settings.m_sortBias;
        element->m_techniqueName = lines.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
        element->m_growing = g.m_perPointGrowTimes != 0;
    }
}

} // namespace Tessarine::Fwd
