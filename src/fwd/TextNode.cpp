/*
 * Turns the node's current string into a solid mesh and hands it to the render manager as up to
 * two elements. Render gathers the text, GenerateTextGeometry lays it out and builds the mesh and
 * its normals, and MakeCornerGeometry uploads the front and the extruded corners as separate
 * vertex streams. Layout, mesh, GPU geometry and m_hasGeometry are dropped together in
 * ReleaseGeometryBuffers, while the font tables stay until the face changes.
 */
#include "fwd/TextNode.h"

#include "core/system/Font.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MaterialShadingState.h"
#include "fwd/ObjectComputePass.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Type ids of the nodes the material inputs take: material nodes and
// multi-material selectors.
constexpr uint32_t kMaterialTypeIds[] = {1667, 1871};
// Extrusions below this draw only the front.
constexpr float kMinimumExtrusion = 1e-5f;

} // namespace

TextNode::TextNode()
{
    for (uint32_t id : kMaterialTypeIds) {
        m_material.AddAcceptedType(id);
        m_extrudedMaterial.AddAcceptedType(id);
    }
    m_normalSmoothingAngle.Evaluate(0.0f);
    for (Scenegraph::Envelope& e : m_materialColour) e.Evaluate(0.0f);
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
}

TextNode::~TextNode()
{
    ReleaseGeometryBuffers();
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t TextNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_effectors);
    return 1 + Scenegraph::TextNode::GetNodeInputs(out);
}

int32_t TextNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::TextNode::GetEnvelopes(out);
    out.PushBack(&m_normalSmoothingAngle);
    for (Scenegraph::Envelope& e : m_materialColour) out.PushBack(&e);
    return base + 5;
}

void TextNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                      Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::TextNode::Update(parent, context, manager);
    if (m_staticGeometry == 0) ReleaseGeometryBuffers();
}

// Lets the mesh go even in static mode; the next Render then builds it again.
void TextNode::ReleaseFrameResources()
{
    Scenegraph::TextNode::ReleaseFrameResources();
    ReleaseGeometryBuffers();
}

void TextNode::ReleaseDrawGeometry()
{
    // Walks the addresses of the members so that each ends up null, which lets this run again
    // without a second release. The streams go first because their pointers are read from the
    // geometry.
    for (BaseGeometry** geometry : {&m_frontGeometry, &m_extrudedGeometry}) {
        if (!*geometry) continue;
        // The geometry does not own its structured streams.
        for (D3D11::StructuredBuffer* buffer : {(*geometry)->m_positions, (*geometry)->m_normals, (*geometry)->m_uvs})
            if (buffer) buffer->Release();
        (*geometry)->Release();
        *geometry = nullptr;
    }
}

void TextNode::ReleaseGeometryBuffers()
{
    ReleaseDrawGeometry();
    m_mesh = TextMesh();
    m_layout = TextLayout();
    m_hasGeometry = false;
}

void TextNode::UpdateFontBuffers(Core::FontFace* face)
{
    if (face == m_fontDataFace) return;
    m_fontDataFace = face;
    m_fontData = TextFontData();
    if (face) BuildTextFontData(*face, m_fontData);
}

bool TextNode::GenerateTextGeometry()
{
    // In static mode a changed string or size has no effect until the geometry is released.
    if (m_staticGeometry != 0 && m_hasGeometry) return true;
    ReleaseGeometryBuffers();
    Core::FontFace* face = GetFontFace();
    if (!face) return false;
    UpdateFontBuffers(face);
    m_preparedText = m_text;
    // On failure m_hasGeometry stays false, so static mode too tries again at the next Render.
    if (m_fontData.m_ranges.empty() || !LayoutText(*this, *face, m_fontData, m_layout)) return false;

    // The mesh has to be complete, normals included, before MakeCornerGeometry copies from it
    // below.
    GenerateTextMesh(m_fontData, m_layout, m_sizeScale, m_extrudeAmount.GetValue(), m_bevelAmount.GetValue(), m_mesh);
    GenerateTextNormals(m_mesh, m_normalSmoothingAngle.GetValue());
    m_hasGeometry = true;
    m_frontGeometry = MakeCornerGeometry(m_mesh.m_frontCorners);
    m_extrudedGeometry = MakeCornerGeometry(m_mesh.m_extrudedCorners);
    return true;
}

// Gives every listed corner a vertex of its own, because corners that share a position can differ
// in normal and UV. Positions are looked up through m_cornerRemap, the rest by corner: with corner
// 7 remapped to vertex 3, the position starts at float 12, the normal at 28 and the UV at 14.
BaseGeometry* TextNode::MakeCornerGeometry(const std::vector<uint32_t>& corners)
{
    if (corners.empty()) return nullptr;
    const size_t count = corners.size();
    std::vector<float> positions(count * 4), normals(count * 4), uvs(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const size_t corner = corners[i], vertex = m_mesh.m_cornerRemap[corner];
        std::copy_n(&m_mesh.m_positions[4 * vertex], 4, &positions[4 * i]);
        std::copy_n(&m_mesh.m_cornerNormals[4 * corner], 4, &normals[4 * i]);
        std::copy_n(&m_mesh.m_cornerUVs[2 * corner], 2, &uvs[2 * i]);
    }
    D3D11::StructuredBuffer* p = ObjectCompute::Make(uint32_t(count), 16, positions.data());
    D3D11::StructuredBuffer* n = ObjectCompute::Make(uint32_t(count), 16, normals.data());
    D3D11::StructuredBuffer* u = ObjectCompute::Make(uint32_t(count), 8, uvs.data());
    if (!p || !n || !u) {
        // The geometry needs all three streams, so when one is missing the others are released
        // here.
        for (D3D11::StructuredBuffer* buffer : {p, n, u})
            if (buffer) buffer->Release();
        return nullptr;
    }
    auto* geometry = new BaseGeometry();
    geometry->SetBounds(m_mesh.m_boundsMin, m_mesh.m_boundsMax);
    geometry->m_positions = p;
    geometry->m_normals = n;
    geometry->m_uvs = u;
    geometry->m_vertexCount = uint32_t(count);
    geometry->m_primitiveCount = uint32_t(count / 3);
    return geometry;
}

void TextNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !m_defaultUberShader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    GatherText(context->m_time);
    // Without front geometry nothing is drawn, not even the extruded part. This exit comes before
    // the material and the draw switch are touched, so there is nothing to restore.
    if (!GenerateTextGeometry() || !m_frontGeometry || !manager) return;

    MaterialShadingState material;
    for (int c = 0; c < 4; ++c) material.m_colour[c] = m_materialColour[c].GetValue();
    material.m_colour[3] *= m_alpha.GetValue();
    material.m_lit = m_materialLit != 0 ? 1 : 0;
    context->m_materialState = material;

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // Hidden text still adds its elements and takes an object index; only the draw switch is off,
    // and the saved value is put back at the end for the nodes that follow.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    context->m_objectDeformContext.Reset();
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_frontGeometry, m_defaultUberShader))
        element->m_lit = material.m_lit != 0;
    if (m_extrudeAmount.GetValue() > kMinimumExtrusion && m_extrudedGeometry)
        if (EffectRenderElement* element =
                manager->AddUberShaderRenderElement(context, m_extrudedGeometry, m_defaultUberShader))
            element->m_lit = material.m_lit != 0;
    context->m_objectDeformContext.Reset();
    // Advanced once, after both elements, so front and extruded faces are added under the same
    // index.
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

} // namespace Tessarine::Fwd
