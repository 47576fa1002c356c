/*
 * Draws a flat 32 x 32 grid of separate square blocks, optionally with their front edges as lines,
 * whose vertex positions are written by a compute kernel from an optional source image. Each
 * Render call queues the job as a pre-render operation and then queues the draw elements.
 * ApplyDisplacement later borrows a position buffer, hands it to both geometries and runs the
 * kernel. Normals, texture coordinates and indices are built on the CPU and reused from frame to
 * frame. The surface, the outline and the object instance record share one vertex numbering: four
 * front corners per block, then the same corners again for the back.
 */
#include "fwd/geometry/BlockGridGeometryNode.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/BlockGridGeometryRenderJob.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_blockGridGeometryNodeListed =
        Scenegraph::ListParameterTable("BlockGridGeometryNode", kBlockGridGeometryNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
constexpr const char* kDeformerEffect = "BlockGridDeformerShader.fx";
// The division drops any remainder, so kVertices must stay a multiple of the group size or the
// last vertices would get no thread: 8,192 / 64 = 128.
constexpr uint32_t kGroups = BlockGridGeometryNode::kVertices / OC::kGroupSize; // 128
const float kBlockBoundsMin[3] = {-1.0f, -1.0f, -0.01f};
const float kBlockBoundsMax[3] = {1.0f, 1.0f, 0.01f};

// One deformer effect serves all nodes of this type; the constructor takes it and the destructor
// gives it back.
BaseShader* g_blockGridDeformer = nullptr;

void PushTriangle(std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c)
{
    out.insert(out.end(), {a, b, c});
}

// The element count comes from the byte size, so the data must fill whole elements: 8,192 normals
// of four floats are 131,072 bytes, or 8,192 elements of 16 bytes.
template <class T> Core::Ref<D3D11::StructuredBuffer> MakeBlockGridBuffer(const std::vector<T>& data, uint32_t elementSize)
{
    return Core::Ref<D3D11::StructuredBuffer>(
        OC::Make(uint32_t(data.size() * sizeof(T) / elementSize), elementSize, data.data()));
}

// Indices are 32-bit, hence four bytes each. A failed creation gives an empty reference, which
// CreateStaticBuffers tests for.
Core::Ref<D3D11::IndexBuffer> MakeBlockGridIndexBuffer(const std::vector<uint32_t>& indices)
{
    Core::Ref<D3D11::IndexBuffer> buffer(new D3D11::IndexBuffer());
    if (!buffer->Create(uint32_t(indices.size() * 4), false, indices.data(), false)) return {};
    return buffer;
}

} // namespace

BlockGridGeometryNode::BlockGridGeometryNode()
{
    Scenegraph::NameParameters(*this, kBlockGridGeometryNodeParameters);
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kPrime);
    m_materialInput.AddAcceptedType(MultiMaterialSelectNode::kPrime);
    m_colourRampInput.AddAcceptedType(ColourRampNode::kPrime);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    // Without a render device the callback yields null, and ApplyDisplacement then returns before
    // borrowing anything.
    m_deformerShader = TakeShared(g_blockGridDeformer, [] {
        return D3D11::RenderDevice::GetInstance() ? BaseShader::CreateFromEmbedded(kDeformerEffect).Detach()
                                                  : nullptr;
    });
    m_defaultShader = Shader::AcquireDefaultUberShader();
    m_outlineGeometry = new BaseGeometry();
    m_blockGeometry = new BaseGeometry();
    // The box is set here once and does not follow the positions the kernel writes later.
    for (BaseGeometry* g : {m_outlineGeometry, m_blockGeometry}) g->SetBounds(kBlockBoundsMin, kBlockBoundsMax);
    m_renderJob = new BlockGridGeometryRenderJob(this);
}

BlockGridGeometryNode::~BlockGridGeometryNode()
{
    if (m_renderJob) {
        // The job is reference counted and may still be held elsewhere, so its pointer back to
        // this node is cleared before this reference is dropped.
        m_renderJob->m_node = nullptr;
        m_renderJob->Release();
    }
    ReleaseBuffers();
    if (m_outlineGeometry) m_outlineGeometry->Release();
    if (m_blockGeometry) m_blockGeometry->Release();
    ReleaseShared(m_deformerShader, g_blockGridDeformer);
    if (m_defaultShader) Shader::ReleaseDefaultUberShader();
}

void BlockGridGeometryNode::ReleaseBuffers()
{
    // The position buffer is borrowed, so it is given back rather than released.
    OC::GiveBack(m_vertexBuffer);
    m_vertexBuffer = nullptr;
}

int32_t BlockGridGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materialInput);
    out.PushBack(&m_colourRampInput);
    out.PushBack(&m_videoInput);
    // The 3 must match the number of inputs pushed above; the base class appends its own and
    // returns their count.
    return 3 + Node::GetNodeInputs(out);
}

void BlockGridGeometryNode::SetGeneratorShader(Shader* shader)
{
    // While this is empty, Render falls back to the default uber shader.
    m_generatorShader = Core::Ref<Shader>::Share(shader);
}

// ---- the static mesh

void BlockGridGeometryNode::VertexPosition(uint32_t vertex, float out[2])
{
    // Bit 0 of the corner steps one column right and bit 1 one row up; the modulo gives a back
    // vertex the same x and y as its front twin. Vertex 4,221 becomes corner 125: block 31, row 0,
    // column 31, bit 0 set, so x = 2 * 32 / 32 - 1 = 1 and y = -1.
    const uint32_t corner = vertex % kFrontVertices, block = corner >> 2;
    const uint32_t row = block / kGridSize, column = block % kGridSize;
    out[0] = 2.0f * float(column + (corner & 1)) / float(kGridSize) - 1.0f;
    out[1] = 2.0f * float(row + ((corner >> 1) & 1)) / float(kGridSize) - 1.0f;
}

// Emits 2,048 front triangles and 256 for the four outer walls, 2,304 in all. There are no back
// faces and no walls between blocks. Adding 4,096 to a front vertex gives its back twin, and the
// literals below assume a grid size of 32, so they must change together with it.
std::vector<uint32_t> BlockGridGeometryNode::BuildIndices()
{
    std::vector<uint32_t> out;
    out.reserve(kIndices);
    for (uint32_t b = 0; b < kBlocks; ++b) {
        // Corners run 0 and 1 along the lower edge, 2 and 3 along the upper, so both triangles
        // share the diagonal from 0 to 3 and wind the same way.
        PushTriangle(out, 4 * b, 4 * b + 2, 4 * b + 3);
        PushTriangle(out, 4 * b, 4 * b + 3, 4 * b + 1);
    }
    // Left (corners 0 and 2 of a row's first block) and right (corners 1
    // and 3 of its last) walls.
    for (uint32_t i = 0; i < 2 * kGridSize; ++i) {
        // Even steps make the left wall of row r, odd steps the right. Step 5 gives r = 2 and p =
        // 128 * 2 + 125 = 381, which is corner 1 of block 95, the last block of row 2.
        const uint32_t r = i / 2;
        if (i % 2 == 0) {
            const uint32_t p = 128 * r;
            PushTriangle(out, p + 4098, p + 2, p);
            PushTriangle(out, p + 4096, p + 4098, p);
        } else {
            const uint32_t p = 128 * r + 125;
            PushTriangle(out, p, p + 2, p + 4098);
            PushTriangle(out, p, p + 4098, p + 4096);
        }
    }
    // Bottom (row 0, corners 0 and 1) and top (row 31, corners 2 and 3).
    for (uint32_t a = 0; a < 2 * kGridSize; ++a) {
        const uint32_t k = a / 2;
        if (a % 2 == 0) {
            const uint32_t p = 4 * k;
            PushTriangle(out, p, p + 1, p + 4097);
            PushTriangle(out, p, p + 4097, p + 4096);
        } else {
            // Row 31 starts at block 992, hence vertex 3,968; the added 2 selects the upper left
            // corner. The order is reversed against the bottom wall because this one faces the
            // opposite way.
            const uint32_t p = 3968 + 4 * k + 2;
            PushTriangle(out, p + 4097, p + 1, p);
            PushTriangle(out, p + 4096, p + 4097, p);
        }
    }
    return out;
}

std::vector<uint32_t> BlockGridGeometryNode::BuildOutlineIndices()
{
    std::vector<uint32_t> out;
    out.reserve(kOutlineIndices);
    for (uint32_t b = 0; b < kBlocks; ++b) {
        const uint32_t v = 4 * b;
        // Four line segments go round the block in corner order 0, 1, 3, 2, since 1 to 2 would be
        // a diagonal. Block 1 gives 4-5, 5-7, 7-6, 6-4. Neighbours have their own vertices, so an
        // inner edge is listed once for each block.
        out.insert(out.end(), {v, v + 1, v + 1, v + 3, v + 3, v + 2, v + 2, v});
    }
    return out;
}

bool BlockGridGeometryNode::CreateStaticBuffers()
{
    if (m_normalBuffer && m_texCoordBuffer && m_indexBuffer) return true;
    std::vector<float> normals(size_t(kVertices) * 4, 0.0f);
    // All vertices, wall and back ones included, get the normal (0, 0, 1).
    for (uint32_t v = 0; v < kVertices; ++v) normals[4 * v + 2] = 1.0f;
    // One coordinate per block, its centre, on its front and back corners
    // alike; four floats a record, as the uber shader reads them.
    std::vector<float> uvs(size_t(kVertices) * 4, 0.0f);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const uint32_t block = (v % kFrontVertices) >> 2;
        // Block 33 is column 1, row 1, so all eight of its vertices get 1.5 / 32 = 0.046875 in
        // both coordinates.
        uvs[4 * v] = (float(block % kGridSize) + 0.5f) / float(kGridSize);
        uvs[4 * v + 1] = (float(block / kGridSize) + 0.5f) / float(kGridSize);
    }
    const std::vector<uint32_t> indices = BuildIndices(), outline = BuildOutlineIndices();
    m_normalBuffer = MakeBlockGridBuffer(normals, 16);
    m_texCoordBuffer = MakeBlockGridBuffer(uvs, 16);
    m_vertexCountBuffer = MakeBlockGridBuffer(std::vector<uint32_t>{kVertices, 0, 0, 0}, 4);
    m_triangleCountBuffer = MakeBlockGridBuffer(std::vector<uint32_t>{kTriangles, 0, 0, 0}, 4);
    m_facePositionBuffer = MakeBlockGridBuffer(std::vector<float>(size_t(kTriangles) * 4, 0.0f), 16);
    // Each index list is kept twice: as a structured buffer of 4-byte elements and as an index
    // buffer.
    m_indices = MakeBlockGridBuffer(indices, 4);
    m_outlineIndices = MakeBlockGridBuffer(outline, 4);
    m_indexBuffer = MakeBlockGridIndexBuffer(indices);
    m_outlineIndexBuffer = MakeBlockGridIndexBuffer(outline);
    if (!m_normalBuffer || !m_texCoordBuffer || !m_indexBuffer || !m_outlineIndexBuffer) return false;

    for (BaseGeometry* geometry : {m_blockGeometry, m_outlineGeometry}) {
        geometry->m_normals = m_normalBuffer;
        geometry->m_uvs = m_texCoordBuffer;
    }
    BaseGeometry& blocks = *m_blockGeometry;
    blocks.SetIndexBuffer(m_indexBuffer);
    blocks.m_indices = m_indices;
    blocks.m_indexCount = kIndices;
    blocks.m_vertexCount = kVertices;
    blocks.m_primitiveCount = kTriangles;
    blocks.m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // The outline draws the blocks' front edges over the same vertices.
    BaseGeometry& lines = *m_outlineGeometry;
    lines.SetIndexBuffer(m_outlineIndexBuffer);
    lines.m_indices = m_outlineIndices;
    lines.m_indexCount = kOutlineIndices;
    lines.m_vertexCount = kVertices;
    lines.m_primitiveCount = kOutlineIndices / 2;
    lines.m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    return true;
}

// ---- the job

void BlockGridGeometryNode::ApplyDisplacement(RenderContext* context)
{
    // The previous buffer goes back before a new one is borrowed, so positions do not carry over
    // between runs. Both geometries are cleared too, so an early return leaves them without
    // positions instead of pointing at a buffer already given back.
    OC::GiveBack(m_vertexBuffer);
    m_vertexBuffer = nullptr;
    m_blockGeometry->m_positions = m_outlineGeometry->m_positions = nullptr;
    if (!m_deformerShader) return;
    m_vertexBuffer = OC::Borrow(kVertices, 16);
    if (!m_vertexBuffer || !CreateStaticBuffers()) return;
    // The elements queued this frame draw these positions.
    m_blockGeometry->m_positions = m_outlineGeometry->m_positions = m_vertexBuffer;

    D3D11::Texture* source = m_videoInput.GetTextureAndTransform(context, nullptr);
    BaseShader* shader = m_deformerShader;
    // Without a source image the kernel still runs and lays the grid flat:
    // the borrowed buffer holds whatever its last user left.
    shader->SetTexture("SOURCETEXTURE", source);
    OC::BindUInt(shader, "HASSOURCETEXTURE", source ? 1u : 0u);
    OC::Bind(shader, "RWVERTEXBUFFER", m_vertexBuffer);
    OC::BindUInt(shader, "POINTCOUNT", kVertices);
    // The front half of the vertices, 4,096, which is also the distance from a front vertex to its
    // back twin.
    OC::BindUInt(shader, "DYNAMICPOINTCOUNT", kFrontVertices);
    OC::BindUInt(shader, "GRIDWIDTH", kGridSize);
    OC::BindUInt(shader, "GRIDHEIGHT", kGridSize);
    if (OC::Run(shader, "ApplyDisplacement", kGroups * OC::kGroupSize, context)) ++m_dispatchCount;
    // The effect is shared between nodes, so this node's image is not left bound to it.
    shader->SetTexture("SOURCETEXTURE", nullptr);
    if (source) ++m_sourceFrames;
}

// ---- drawing

void BlockGridGeometryNode::GetBounds(float bounds[6]) const
{
    m_blockGeometry->GetBounds(bounds);
}

void BlockGridGeometryNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    GeneratedGeometry::DrawBounds(static_cast<RenderContext*>(context), m_boundingBoxDrawer, m_blockGeometry,
                                  m_worldMatrix);
}

void BlockGridGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    Shader* shader = m_generatorShader ? m_generatorShader.Get() : m_defaultShader;
    if (!shader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // Queued ahead of the visibility and display tests below, so the positions are still computed
    // when neither element is shown.
    manager->AddPreRenderOperation(m_renderJob);
    m_videoInput.Resolve();

    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    const TessarineResource::MaterialParameters& material =
        GeneratedGeometry::ChooseMaterial(m_materialInput, m_material, context);
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // A hidden node still queues its elements, but with drawing disabled in the context; the saved
    // value is put back at the end so that later nodes are unaffected.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    // The positions are the job's, which runs after the elements are
    // queued and before they draw: the geometries take them from it.
    if (m_showPolygons) {
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_blockGeometry, shader)) {
            GeneratedGeometry::ApplyMaterialToElement(*element, material, m_material, this);
            // The bounds are fixed at 0.01 either side of z = 0 and say nothing about displaced
            // positions, so culling by them could drop visible blocks.
            element->m_frustumCull = false;
        }
    }
    if (m_showLines) {
        std::copy(m_lineColour, m_lineColour + 4, context->m_materialState.m_colour);
        g.m_lineMode = 8; // every edge is of the "other" kind
        std::fill(g.m_lineWeights0, g.m_lineWeights0 + 4, 1.0f);
        g.m_lineZBias = 0.0f;
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_outlineGeometry, shader)) {
            GeneratedGeometry::ApplyMaterialToElement(*element, material, m_material, this);
            element->m_techniqueName = "LinesDefault";
            // Over the surface: drawn after the opaque pass.
            element->m_blended = true;
            element->m_oit = false;
            element->m_lit = false;
            element->m_frustumCull = false;
        }
    }
    // Clears the line settings and draw settings so that they do not reach the next node rendered
    // with this context.
    g.Reset();
    context->m_drawSettings.Reset();
    // Stepped once per node, after both elements, not once per element.
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

bool BlockGridGeometryNode::FillObjectInstance(ObjectInstanceData& record, RenderContext&, bool, float)
{
    // Until ApplyDisplacement has borrowed a position buffer there is nothing to describe, and the
    // record is left untouched.
    if (!m_vertexBuffer) return false;
    record.m_world = m_worldMatrix;
    record.m_previousWorld = m_previousWorldMatrix;
    record.m_vertexCount = kVertices;
    record.m_triangleCount = kTriangles;
    record.m_vertexBuffer = m_vertexBuffer;
    record.m_ownVertexBuffer = m_vertexBuffer;
    record.m_vertexNormalBuffer = m_normalBuffer;
    record.m_normalBuffer = m_normalBuffer;
    record.m_nodeBuffers[0] = m_facePositionBuffer;
    record.m_nodeBuffers[1] = m_vertexCountBuffer;
    record.m_nodeBuffers[2] = m_triangleCountBuffer;
    GetBounds(record.m_bounds);
    return true;
}

} // namespace Tessarine::Fwd
