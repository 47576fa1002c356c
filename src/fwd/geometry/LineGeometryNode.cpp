/*
 * Builds one line for each pair of source and destination on the CPU and submits them all as a
 * single blended, unlit line list. Render refreshes the world matrices, calls UpdateLineGeometry
 * to bring the vertices up to date, gives child deformers the chance to supply other streams, then
 * adds one render element. The three buffers, the geometry and the two built counters belong
 * together: ReleaseGeometry drops them as a set, and a null geometry makes the next update that
 * has lines create all of them again.
 */
#include "fwd/geometry/LineGeometryNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lineGeometryNodeListed =
        Scenegraph::ListParameterTable("LineGeometryNode", kLineGeometryNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;

namespace {

const char* const kLineSource = "Geometry\\LineGeometryNode";

// The caller receives the one reference, or null. A buffer whose Create fails is released here, so
// callers only have to test the pointer.
D3D11::StructuredBuffer* MakeDynamic(uint32_t count, uint32_t elementSize)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (buffer->Create(count, elementSize, true, false, nullptr)) return buffer;
    buffer->Release();
    return nullptr;
}

} // namespace

LineGeometryNode::LineGeometryNode()
{
    Scenegraph::DeclareParameters(*this, kLineGeometryNodeParameters);
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
}

LineGeometryNode::~LineGeometryNode()
{
    ReleaseGeometry();
    // The pointer doubles as the record of a successful acquire, which keeps acquires and releases
    // paired.
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

void LineGeometryNode::ReleaseGeometry()
{
    if (m_geometry) m_geometry->Release();
    m_geometry = nullptr;
    ReleaseBuffer(m_positionBuffer);
    ReleaseBuffer(m_normalBuffer);
    ReleaseBuffer(m_uvBuffer);
    // No build can have counters of 0, as it needs at least one line and one segment, so the
    // released state is not mistaken for a current one.
    m_builtLineCount = 0;
    m_builtSubdivisions = 0;
}

int32_t LineGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lineSourceNodes);
    out.PushBack(&m_lineDestinationNodes);
    return 2 + Node::GetNodeInputs(out);
}

void LineGeometryNode::WriteLine(const float p0[3], const float p1[3], uint32_t segments, float* positions,
                                 float* normals, float* uvs)
{
    const float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float n[3] = {d[0], d[1], d[2]};
    // A zero-length line skips the division, which would turn the normals into NaN.
    if (length > 0.0f)
        for (float& c : n) c /= length;
    // A line along +x has n = (1, 0, 0) and gets the normal (0, 1, 0).
    const float normal[4] = {n[2], n[0], n[1], 0.0f};
    // A line list takes two vertices per segment, so neighbouring segments repeat the point they
    // share. From x = 0 to x = 4 with 2 segments, t runs 0, 0.5, 0.5, 1 and x runs 0, 2, 2, 4.
    for (uint32_t s = 0; s < segments; ++s) {
        for (uint32_t end = 0; end < 2; ++end) {
            const float t = float(s + end) / float(segments);
            float* p = positions + 4 * (2 * s + end);
            for (int c = 0; c < 3; ++c) p[c] = p0[c] + d[c] * t;
            p[3] = 0.0f;
            std::memcpy(normals + 4 * (2 * s + end), normal, sizeof normal);
            uvs[2 * (2 * s + end)] = 0.0f;
            uvs[2 * (2 * s + end) + 1] = 0.0f;
        }
    }
}

bool LineGeometryNode::UpdateLineGeometry()
{
    // Three sources, two destinations and 4 subdivisions give 6 lines and 6 * 4 * 2 = 48 vertices.
    const uint32_t sources = m_lineSourceNodes.GetNumLinks();
    const uint32_t destinations = m_lineDestinationNodes.GetNumLinks();
    const uint64_t lines = uint64_t(sources) * destinations;
    const uint32_t segments = SegmentsOf(m_subdivisions);
    const uint64_t vertices = lines * segments * 2;
    // Only the product of the links is compared. Going from 3 x 2 to 2 x 3 links keeps the
    // buffers, which still fit because the vertices are rewritten on each call.
    if (lines != m_builtLineCount || segments != m_builtSubdivisions) ReleaseGeometry();
    if (lines == 0) return false;
    // A buffer's bytes must fit 32 bits.
    if (vertices * GG::kPositionBytes > 0xFFFFFFFFull) {
        if (!m_tooManyLogged)
            TESS_LOG(Core::LogLevel::Warning, kLineSource, "vertices * 16 <= 0xFFFFFFFF")
                << "LineGeometryNode: too many line vertices (" << vertices << "), nothing drawn";
        // Nothing clears this flag, so a node warns once however many frames stay over the limit.
        m_tooManyLogged = true;
        return false;
    }
    // The check above makes this cast lossless, and the one for the line count too, since each
    // line has at least two vertices.
    const uint32_t count = uint32_t(vertices);
    if (!m_geometry) {
        m_positionBuffer = MakeDynamic(count, GG::kPositionBytes);
        m_normalBuffer = MakeDynamic(count, GG::kNormalBytes);
        m_uvBuffer = MakeDynamic(count, GG::kUVBytes);
        // One failed buffer discards the other two. The geometry stays null, so the next call
        // tries again.
        if (!m_positionBuffer || !m_normalBuffer || !m_uvBuffer) {
            ReleaseGeometry();
            return false;
        }
        m_geometry = new BaseGeometry();
        m_geometry->m_vertexCount = count;
        m_geometry->m_primitiveCount = uint32_t(lines);
        m_geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
        const float lo[3] = {-1.0f, -1.0f, -1.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
        m_geometry->SetBounds(lo, hi);
        m_builtLineCount = uint32_t(lines);
        m_builtSubdivisions = segments;
    }

    // Each lock is tried only after the one before it succeeded, so a non-null uvs means all three
    // are mapped. The unlocks below test each pointer and undo just the locks that were taken.
    auto* positions = static_cast<float*>(m_positionBuffer->Lock());
    auto* normals = positions ? static_cast<float*>(m_normalBuffer->Lock()) : nullptr;
    auto* uvs = normals ? static_cast<float*>(m_uvBuffer->Lock()) : nullptr;
    if (uvs) {
        // Linked nodes count whether or not they are enabled or in range.
        uint32_t line = 0;
        for (uint32_t i = 0; i < sources; ++i) {
            const Scenegraph::BaseNode* source = m_lineSourceNodes.GetNode(i);
            for (uint32_t j = 0; j < destinations; ++j, ++line) {
                const Scenegraph::BaseNode* destination = m_lineDestinationNodes.GetNode(j);
                float p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c) {
                    // The translation is in row 3 of the world matrix. A link without a node
                    // leaves its end of the line at the origin.
                    if (source) p0[c] = source->m_worldMatrix.m[3][c];
                    if (destination) p1[c] = destination->m_worldMatrix.m[3][c];
                }
                const size_t first = size_t(line) * segments * 2;
                WriteLine(p0, p1, segments, positions + 4 * first, normals + 4 * first, uvs + 2 * first);
            }
        }
    }
    if (uvs) m_uvBuffer->Unlock();
    if (normals) m_normalBuffer->Unlock();
    if (positions) m_positionBuffer->Unlock();
    return uvs != nullptr;
}

void LineGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // A node made before the device takes the default uber shader once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_enabled || !context || !manager || !m_defaultUberShader) return;
    Shader* shader = m_defaultUberShader;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // This return comes before m_drawEnabled is changed, so there is nothing to restore.
    if (!UpdateLineGeometry() || !m_geometry) return;
    context->m_drawSettings.Reset();

    const GG::VertexBuffers own{m_positionBuffer, m_normalBuffer, m_uvBuffer, nullptr};
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!GG::ApplyDeformers(*this, context, manager, m_deformEffect.Get(), m_geometry->m_vertexCount, own, m_deform))
        GG::SetDrawOverrides(g, own);
    // The deformers were given this context, so the node's matrix is put back before the draw is
    // set up.
    context->m_world = m_worldMatrix;

    // Lines below the visibility threshold are hidden as the other
    // generated geometry is.
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    context->m_drawEnabled = m_visible.GetValue() < 0.0001f ? 0 : 1;
    context->m_materialState.Reset();
    context->m_materialState.SetLineMaterial(m_lineMaterial);
    g.SetLineMaterial(m_lineMaterial);
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_positionBuffer;
    if (g.m_objectPositionBuffer) {
        GG::UseStateStreams(*m_geometry, g);
        // A null element only skips the settings. EndDraw still has to run, as it receives the
        // saved draw flag.
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_geometry, shader)) {
            element->m_blended = true;
            element->m_oit = false;
            element->m_lit = false;
            element->m_castsShadows = false;
            element->m_sortPriority = 0.0f;
            element->m_node = this;
            // The unit bounds are not the lines': nothing is culled.
            element->m_frustumCull = false;
            element->m_techniqueName = m_lineMaterial.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
            element->m_growing = g.m_perPointGrowTimes != 0;
        }
    }
    GG::EndDraw(context, savedDrawEnabled);
}

void LineGeometryNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    GG::DrawBounds(static_cast<RenderContext*>(baseContext), m_boundingBoxDrawer, m_geometry, m_worldMatrix);
}

} // namespace Tessarine::Fwd
