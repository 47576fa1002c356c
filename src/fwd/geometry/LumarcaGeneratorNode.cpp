/*
 * Turns a text of depths and four sizes into a mesh of upright strips, uploads it and queues it
 * for drawing. Render asks UpdateGeometry for a mesh; that compares the inputs with those of the
 * last build and, on a difference, drops the old result, parses the text, builds the strips on the
 * CPU and makes the geometry with its structured buffers. Geometry and buffers are released as one
 * set, so a draw sees both or neither. Failed builds are remembered like good ones and wait for a
 * changed input.
 */
#include "fwd/geometry/LumarcaGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lumarcaGeneratorNodeListed =
        Scenegraph::ListParameterTable("LumarcaGeneratorNode", kLumarcaGeneratorNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;

namespace {

const char* const kLumarcaSource = "Geometry\\LumarcaGeneratorNode";
constexpr uint32_t kLumarcaMaterialTypeIds[] = {1667, 1871};

bool IsLumarcaSeparator(char c)
{
    return c == '\n' || c == '\r' || c == ' ' || c == ',';
}

} // namespace

// Skips separators, finds the token's end, converts, and repeats. "1.5, 2,,x" gives 1.5, 2 and 0:
// a run of separators counts as one, and atof returns 0 for text without a number.
std::vector<float> ParseLumarcaDepths(const std::string& text, bool* truncated)
{
    std::vector<float> depths;
    if (truncated) *truncated = false;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsLumarcaSeparator(text[i])) ++i;
        // Separators at the end of the text leave no token, so they add no depth and do not set
        // the truncated flag.
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && !IsLumarcaSeparator(text[end])) ++end;
        // Tested only when another token is known to exist, so a list of exactly
        // kLumarcaMaxStrings depths does not count as truncated.
        if (depths.size() >= kLumarcaMaxStrings) {
            if (truncated) *truncated = true;
            break;
        }
        depths.push_back(float(std::atof(text.substr(i, end - i).c_str())));
        i = end;
    }
    return depths;
}

bool BuildLumarcaMesh(float sizeX, float sizeY, float thickness, float deepestProjection,
                      const std::vector<float>& depths, LumarcaMesh& mesh)
{
    mesh = LumarcaMesh();
    const float x = deepestProjection - sizeY;
    // x divides in the perspective scale below, so zero has to be turned away here.
    if (depths.empty() || x == 0.0f) return false;
    const uint32_t n = uint32_t(depths.size());
    const float fn = float(n);
    const float halfWidth = 2.0f * thickness / fn;
    mesh.m_positions.reserve(size_t(n) * 12);
    mesh.m_normals.reserve(size_t(n) * 12);
    mesh.m_uvs.reserve(size_t(n) * 8);
    mesh.m_indices.reserve(size_t(n) * 6);
    for (uint32_t i = 0; i < n; ++i) {
        const float d = depths[i];
        // The scale is 1 at depth 0 and grows with d while x is positive. Width 5, structure depth
        // 5 and projector distance 30 give x = 25, so d = 5 gives k = 30 / 25 = 1.2. The first of
        // two strings then has its centre at 2.5 + 5 * (0.25 - 0.5) * 1.2 = 1.0, against 1.25 at
        // depth 0, and its height is 6.
        const float k = (d + x) / x;
        const float centre = sizeX / 2.0f + sizeX * ((float(i) + 0.5f) / fn - 0.5f) * k;
        const float height = sizeX * k;
        const float u0 = thickness / (2.0f * fn) + float(i) / fn;
        const float u1 = u0 + thickness / fn;
        // Each row is x, y, u, v, in the order bottom left, bottom right, top left, top right; the
        // index pattern below relies on that order.
        const float corners[4][4] = {{centre - halfWidth, 0.0f, u0, 0.0f},
                                     {centre + halfWidth, 0.0f, u1, 0.0f},
                                     {centre - halfWidth, height, u0, 1.0f},
                                     {centre + halfWidth, height, u1, 1.0f}};
        for (const auto& c : corners) {
            mesh.m_positions.insert(mesh.m_positions.end(), {c[0], c[1], d});
            mesh.m_normals.insert(mesh.m_normals.end(), {0.5f, 0.5f, 1.0f});
            mesh.m_uvs.insert(mesh.m_uvs.end(), {c[2], c[3]});
            mesh.m_colours.push_back(0xFFFFFFFFu);
        }
        // String 1 starts at vertex 4 and gets 4, 5, 6 and 6, 5, 7: the two triangles share a
        // diagonal and have the same winding.
        const uint32_t b = 4 * i;
        mesh.m_indices.insert(mesh.m_indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    // Starts from the first vertex, which exists because depths is not empty; starting from the
    // zeros of a new mesh would pull the origin into the box.
    for (int c = 0; c < 3; ++c) {
        mesh.m_boundsMin[c] = mesh.m_positions[size_t(c)];
        mesh.m_boundsMax[c] = mesh.m_positions[size_t(c)];
    }
    for (size_t v = 0; v < mesh.m_positions.size(); v += 3)
        for (size_t c = 0; c < 3; ++c) {
            mesh.m_boundsMin[c] = std::min(mesh.m_boundsMin[c], mesh.m_positions[v + c]);
            mesh.m_boundsMax[c] = std::max(mesh.m_boundsMax[c], mesh.m_positions[v + c]);
        }
    return true;
}

BaseGeometry* GenerateLumarcaGeometry(const LumarcaMesh& mesh)
{
    if (mesh.m_indices.empty()) return nullptr;
    auto* indices = new D3D11::IndexBuffer();
    if (!indices->Create(uint32_t(mesh.m_indices.size() * 4), false, mesh.m_indices.data(), false)) {
        indices->Release();
        return nullptr;
    }
    auto* geometry = new BaseGeometry();
    geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    geometry->m_vertexCount = mesh.VertexCount();
    geometry->m_primitiveCount = uint32_t(mesh.m_indices.size() / 3);
    geometry->SetBounds(mesh.m_boundsMin, mesh.m_boundsMax);
    geometry->SetIndexBuffer(indices);
    // Drops the reference from creation, now that the geometry has been given the buffer.
    indices->Release();
    return geometry;
}

LumarcaGeneratorNode::LumarcaGeneratorNode()
{
    for (uint32_t id : kLumarcaMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    Scenegraph::DeclareParameters(*this, kLumarcaGeneratorNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
}

LumarcaGeneratorNode::~LumarcaGeneratorNode()
{
    ReleaseGeometry();
    // The release call takes no pointer, so the member serves as the record that this node
    // acquired the shader and owes one release.
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

// Clears every pointer it releases, so it can run on a half-filled set after MakeBuffers fails,
// and again in the destructor.
void LumarcaGeneratorNode::ReleaseGeometry()
{
    if (m_geometry) m_geometry->Release();
    m_geometry = nullptr;
    for (D3D11::StructuredBuffer*& buffer : m_buffers) {
        if (buffer) buffer->Release();
        buffer = nullptr;
    }
}

int32_t LumarcaGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materialInput);
    return 1 + Node::GetNodeInputs(out);
}

// Widens the packed CPU streams to four floats per vertex and uploads them. On failure the slots
// already filled stay filled; UpdateGeometry then releases them.
bool LumarcaGeneratorNode::MakeBuffers()
{
    namespace OC = ObjectCompute;
    const uint32_t v = m_mesh.VertexCount();
    const uint32_t triangles = uint32_t(m_mesh.m_indices.size() / 3);
    std::vector<float> positions(size_t(v) * 4), normals(size_t(v) * 4, 0.0f), uvs(size_t(v) * 4, 0.0f);
    for (uint32_t i = 0; i < v; ++i) {
        for (uint32_t c = 0; c < 3; ++c) {
            positions[i * 4 + c] = m_mesh.m_positions[i * 3 + c];
            // Maps the stored 0..1 range to -1..1: the strips' (0.5, 0.5, 1) becomes (0, 0, 1).
            normals[i * 4 + c] = m_mesh.m_normals[i * 3 + c] * 2.0f - 1.0f;
        }
        positions[i * 4 + 3] = 1.0f;
        // The uber shader reads texture coordinates as four-float records.
        uvs[i * 4] = m_mesh.m_uvs[i * 2];
        uvs[i * 4 + 1] = m_mesh.m_uvs[i * 2 + 1];
    }
    const uint32_t vertexCount[4] = {v, 0, 0, 0};
    std::vector<uint32_t> polygons(size_t(triangles) * 2);
    for (uint32_t j = 0; j < triangles; ++j) {
        // One pair per triangle, its first index and its index count: triangle 2 is stored as 6,
        // 3.
        polygons[j * 2] = 3 * j;
        polygons[j * 2 + 1] = 3;
    }
    m_buffers[kPositions] = OC::Make(v, 16, positions.data());
    m_buffers[kNormals] = OC::Make(v, 16, normals.data());
    m_buffers[kUVs] = OC::Make(v, 16, uvs.data());
    m_buffers[kVertexCount] = OC::Make(4, 4, vertexCount);
    m_buffers[kPolygons] = OC::Make(triangles, 8, polygons.data());
    m_buffers[kIndices] = OC::Make(uint32_t(m_mesh.m_indices.size()), 4, m_mesh.m_indices.data());
    for (D3D11::StructuredBuffer* buffer : m_buffers)
        if (!buffer) return false;
    return true;
}

bool LumarcaGeneratorNode::UpdateGeometry()
{
    const bool changed = m_structureSizeX != m_builtSizeX || m_structureSizeY != m_builtSizeY ||
                         m_lineThickness != m_builtThickness || m_deepestProjection != m_builtProjection ||
                         m_lineDepths != m_builtDepths;
    if (changed) {
        ReleaseGeometry();
        m_mesh = LumarcaMesh();
    }
    // After a change the geometry is null, so only changed inputs pass this line; unchanged ones
    // return the outcome of the last build.
    if (m_geometry || !changed) return m_geometry != nullptr;
    // Recorded before anything can fail, so bad input is not parsed again each frame.
    m_builtSizeX = m_structureSizeX;
    m_builtSizeY = m_structureSizeY;
    m_builtThickness = m_lineThickness;
    m_builtProjection = m_deepestProjection;
    m_builtDepths = m_lineDepths;
    if (m_lineDepths.empty()) return false;

    bool truncated = false;
    const std::vector<float> depths = ParseLumarcaDepths(m_lineDepths, &truncated);
    // The flag is not reset by a later build, so a node warns at most once; the same holds for the
    // warning below.
    if (truncated && !m_tooManyLogged) {
        TESS_LOG(Core::LogLevel::Warning, kLumarcaSource, "strings <= 65536")
            << "LumarcaGeneratorNode: more than " << kLumarcaMaxStrings << " line depths, the rest ignored";
        m_tooManyLogged = true;
    }
    if (depths.empty()) return false;
    // The same case as x == 0 in BuildLumarcaMesh, caught earlier so that it can be logged.
    if (m_deepestProjection == m_structureSizeY) {
        if (!m_undefinedLogged)
            TESS_LOG(Core::LogLevel::Warning, kLumarcaSource, "m_deepestProjection != m_structureSizeY")
                << "LumarcaGeneratorNode: the projection distance equals the structure depth, no strips built";
        m_undefinedLogged = true;
        return false;
    }
    if (!BuildLumarcaMesh(m_structureSizeX, m_structureSizeY, m_lineThickness, m_deepestProjection, depths, m_mesh))
        return false;
    // Counts CPU meshes, including one whose upload fails just below.
    ++m_buildCount;
    m_geometry = GenerateLumarcaGeometry(m_mesh);
    if (!m_geometry || !MakeBuffers()) {
        ReleaseGeometry();
        return false;
    }
    m_geometry->m_indices = m_buffers[kIndices];
    m_geometry->m_indexCount = uint32_t(m_mesh.m_indices.size());
    return true;
}

void LumarcaGeneratorNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // A node made before the device takes the default uber shader once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_enabled || !context || !manager) return;
    Shader* shader = m_defaultUberShader;
    // Leaving before UpdateGeometry keeps a build from being tried, and its failure remembered,
    // while there is no shader.
    if (!shader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    if (!UpdateGeometry()) return;

    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    GG::SetDrawOverrides(g, {m_buffers[kPositions], m_buffers[kNormals], m_buffers[kUVs], nullptr});
    g.m_indexBuffer = m_buffers[kIndices];
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // A hidden node still adds its element, but with drawing switched off in the context; the
    // saved flag goes to EndDraw so that later nodes are not affected.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    g.m_tessellation = 0;
    GG::UseStateStreams(*m_geometry, g);
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_geometry, shader))
        GG::ApplyMaterialToElement(*element, material, m_material, this);
    GG::EndDraw(context, savedDrawEnabled);
}

// Builds nothing itself: it works from the geometry UpdateGeometry last left, which is null before
// the first good build.
void LumarcaGeneratorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    GG::DrawBounds(static_cast<RenderContext*>(context), m_boxDrawer, m_geometry, m_worldMatrix);
}

} // namespace Tessarine::Fwd
