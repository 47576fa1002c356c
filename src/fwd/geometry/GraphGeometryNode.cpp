/*
 * Draws a graph of a value over time. Update clears a flag, and the first Render after it calls
 * UpdateGraph, which adds a sample to a ring in a GPU buffer, perhaps with a label, rebuilds the
 * geometry through GenerateGeometry and advances m_graphTime. Further Render calls before the next
 * Update draw the same buffers again. The generated buffers are borrowed, shared by the line and
 * triangle geometries, and given back before each rebuild. Labels live on the CPU in a small ring
 * of their own and are drawn through copies of the linked text node.
 */
#include "fwd/geometry/GraphGeometryNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/ColourRampNode.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"
#include "scenegraph/feeds/FeedText.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_graphGeometryNodeListed =
        Scenegraph::ListParameterTable("GraphGeometryNode", kGraphGeometryNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace GG = GeneratedGeometry;

// Shared effects are counted by name, so acquiring and releasing must use the same one.
const char* const kGraphEffect = "GraphGeometryShader.fx";
constexpr double kGraphTwoPi = 6.283185307179586;
// Frames with a smaller step add no sample, so a halted clock does not fill the ring with one
// instant.
constexpr float kMinTimeStep = 0.00001f;

} // namespace

// The ring size is rounded down to a multiple of 64, with 64 as the least: 1000 becomes 960, and
// 30 becomes 64. The generated buffers are sized from it.
GraphGeometryNode::GraphGeometryNode(uint32_t bufferSize)
    : m_graphBufferSize(std::max<uint32_t>(64, bufferSize / 64 * 64))
{
    m_graphInputSource.AddAcceptedType(Scenegraph::BaseGraphSourceNode::kTypeId);
    for (uint32_t id : kMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    m_colourRamp.AddAcceptedType(ColourRampNode::kTypeId);
    m_textNode.AddAcceptedType(TextNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kGraphGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_graphGeometryShader = AcquireGeneratorEffect(kGraphEffect);
    m_lineGeometry = new BaseGeometry();
    m_triangleGeometry = new BaseGeometry();
    // One text node per label slot, reused by DrawLabels for whichever label holds the slot.
    for (std::unique_ptr<TextNode>& label : m_labelTextNodes) label = std::make_unique<TextNode>();
}

GraphGeometryNode::~GraphGeometryNode()
{
    // Goes first because it also clears the geometries' pointers to the borrowed buffers. The
    // count buffers were made rather than borrowed, so they are released below instead of given
    // back.
    ReleaseFrameResources();
    if (m_lineGeometry) m_lineGeometry->Release();
    if (m_triangleGeometry) m_triangleGeometry->Release();
    for (D3D11::StructuredBuffer* b : m_countBuffers)
        if (b) b->Release();
    // The effect may never have been acquired; giving back a use that was not taken would upset
    // the count shared with other nodes.
    if (m_graphGeometryShader) ReleaseGeneratorEffect(kGraphEffect);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t GraphGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {&m_graphInputSource, &m_materialInput, &m_colourRamp, &m_textNode})
        out.PushBack(input);
    // The 4 must match the number of inputs pushed above.
    return 4 + Node::GetNodeInputs(out);
}

void GraphGeometryNode::SetGeneratorShader(BaseShader* shader)
{
    // This reference keeps the document's shader alive while it generates the graph. After a null
    // shader, the next UpdateGraph falls back to the embedded effect.
    m_documentShader = Core::Ref<BaseShader>::Share(shader);
    m_generatorShader = shader;
}

void GraphGeometryNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                               Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // Lets the next Render advance the graph, once.
    m_updatedThisFrame = false;
}

// ---- labels

float GraphGeometryNode::VisibleDuration() const
{
    // LabelPosition divides by the result, hence the lower limit. Written this way round, the
    // comparison also turns NaN into the minimum.
    const float d = m_visibleDuration.GetValue();
    return d >= kMinVisibleDuration ? d : kMinVisibleDuration;
}

void GraphGeometryNode::LabelPosition(double t, float v, float out[3]) const
{
    const double d = VisibleDuration();
    const double a = m_amplitudeScale.GetValue();
    if (m_displayMode == kRadial) {
        // One visible duration is a full turn, starting at the top and running towards positive x.
        // With t = 2.5, d = 10 and a = 1 the angle is a quarter turn, and v = 1 gives r = 2.2, so
        // the label sits at (2.2, 0).
        const double angle = kGraphTwoPi * t / d;
        const double r = (0.25 * v + 0.75) * a * 1.1 + 1.1;
        out[0] = float(std::sin(angle) * r);
        out[1] = float(std::cos(angle) * r);
    } else {
        // Only the fraction of the current sweep counts: t = 12 with d = 10 gives f = 0.2 and x =
        // -0.6. With v = 1 and a = 1, y is 1.1.
        const double f = t / d - std::floor(t / d);
        out[0] = float(f * 2.0 - 1.0);
        out[1] = float((0.5 * v + 0.5) * a + 0.1);
    }
    out[2] = 0.0f;
}

bool GraphGeometryNode::AddLabel(const char* utf8, double t, float v)
{
    if (!utf8 || !*utf8) return false;
    if (m_labelCount > 0) {
        const Label& newest = m_labels[(m_labelCount - 1) % kLabelSlots];
        // Labels keep a tenth of the visible duration between them. With a duration of 10 and the
        // newest label at 5.0, one at 5.9 is refused and one at 6.0 is taken.
        if (newest.m_time > t - 0.1 * double(VisibleDuration())) return false;
    }
    // The count keeps growing and its remainder picks the slot, so once all slots are taken the
    // oldest label is overwritten.
    Label& label = m_labels[m_labelCount % kLabelSlots];
    label.m_text = Scenegraph::FeedText::DecodeUtf8(utf8);
    label.m_time = t;
    // The position is fixed here; later changes of amplitude, duration or display mode do not move
    // the label.
    LabelPosition(t, v, label.m_position);
    ++m_labelCount;
    return true;
}

// Fades a label in over its first half unit of time, then out linearly until it is D old. For D =
// 10, an age of 0.25 gives 0.5, an age of 0.5 gives 1, and an age of 5 gives about 0.53.
float GraphGeometryNode::LabelWeight(double t, double T, double D)
{
    if (!(D > 0.0)) return 0.0f;
    const double h = (t - (T - D)) / D;
    // Outside [T - D, T] the label does not show.
    if (!(h >= 0.0 && h <= 1.0)) return 0.0f;
    // Half a time unit as a fraction of the duration; it exceeds 1 when D is below 0.5, and the
    // whole life is then fade-in.
    const double g = 0.5 / D;
    // The test of g avoids a division by zero when D is exactly 0.5 and h is 0.
    const double w = h > 1.0 - g ? 1.0 - (h - (1.0 - g)) / g : (g < 1.0 ? h / (1.0 - g) : 0.0);
    return float(std::clamp(w, 0.0, 1.0));
}

// ---- the ring and the geometry

void GraphGeometryNode::ReturnGenerated()
{
    // The geometries point at these same buffers, so their pointers and counts are cleared along
    // with them. Render takes an empty kPositions entry as a sign that there is nothing to draw.
    for (D3D11::StructuredBuffer*& b : m_buffers) {
        OC::GiveBack(b);
        b = nullptr;
    }
    for (BaseGeometry* g : {m_lineGeometry, m_triangleGeometry}) {
        if (!g) continue;
        g->m_positions = g->m_normals = g->m_uvs = g->m_colours = g->m_indices = nullptr;
        g->m_indexCount = g->m_vertexCount = g->m_primitiveCount = 0;
    }
}

void GraphGeometryNode::ReleaseFrameResources()
{
    // Time and labels restart together. If m_labelCount survived, AddLabel would compare new times
    // near zero with an old, larger one and refuse labels until the clock caught up.
    m_graphTime = 0.0;
    OC::GiveBack(m_graphBuffer);
    OC::GiveBack(m_graphCounterBuffer);
    m_graphBuffer = m_graphCounterBuffer = nullptr;
    ReturnGenerated();
    // An empty text marks the slot as free for DrawLabels.
    for (Label& label : m_labels) label.m_text.clear();
    m_labelCount = 0;
}

void GraphGeometryNode::UpdateGraph(RenderContext* context)
{
    // A node made before the device takes the shared effect now.
    if (!m_graphGeometryShader) m_graphGeometryShader = AcquireGeneratorEffect(kGraphEffect);
    if (!m_generatorShader) m_generatorShader = m_graphGeometryShader;
    const uint32_t n = m_graphBufferSize;
    // The ring and its counter last across frames and are cleared only when borrowed, unlike the
    // generated buffers, which are borrowed anew for each rebuild.
    if (!m_graphBuffer) {
        m_graphBuffer = OC::Borrow(n, 8);
        if (m_graphBuffer) m_graphBuffer->ClearUnorderedAccessView(0xFFFFFFFFu);
    }
    if (!m_graphCounterBuffer) {
        m_graphCounterBuffer = OC::Borrow(4, 4);
        if (m_graphCounterBuffer) m_graphCounterBuffer->ClearUnorderedAccessView(0);
    }
    const float step = context ? context->m_deltaTime : 0.0f;
    if (step >= kMinTimeStep) {
        float v = m_graphInputValue.GetValue();
        const char* label = nullptr;
        // Without a usable source each sufficient time step makes a sample; a linked source
        // decides for itself through HasNewValue.
        bool newSample = true;
        Scenegraph::BaseNode* linked = m_graphInputSource.GetNumLinks() > 0 ? m_graphInputSource.GetNode(0) : nullptr;
        if (linked && linked->m_enabled && linked->IsKindOf(Scenegraph::BaseGraphSourceNode::kTypeId)) {
            auto* source = static_cast<Scenegraph::BaseGraphSourceNode*>(linked);
            // The source adds to the node's own value: 0.2 here and 0.5 from the source give a
            // sample of 0.7.
            v += source->GetValue();
            label = source->GetLabel();
            newSample = source->HasNewValue();
        }
        BaseShader* effect = m_generatorShader;
        if (effect && newSample && m_graphBuffer && m_graphCounterBuffer &&
            OC::HasTechnique(effect, "UpdateGraphBufferHead")) {
            // The technique reads the old ring and writes a second one, which then takes its
            // place. If none can be borrowed, the old ring stays and this sample is dropped
            // together with its label.
            D3D11::StructuredBuffer* next = OC::Borrow(n, 8);
            if (next) {
                OC::Bind(effect, "GRAPHBUFFER", m_graphBuffer);
                OC::Bind(effect, "RWGRAPHCOUNTERBUFFER", m_graphCounterBuffer);
                OC::Bind(effect, "RWGRAPHBUFFER", next);
                OC::BindFloat(effect, "NEWVALUE", v);
                // Time goes to the effect in whole hundredths, cut off: 1.239 becomes 123.
                // GenerateGeometry must use the same scale, or samples would appear at the wrong
                // age.
                OC::BindUInt(effect, "NEWTIME", uint32_t(int32_t(m_graphTime * 100.0)));
                OC::BindUInt(effect, "GRAPHBUFFERSIZE", n);
                OC::BindFloat(effect, "MAXVALUE", m_maxValue.GetValue());
                OC::BindFloat(effect, "MINVALUE", m_minValue.GetValue());
                OC::Run(effect, "UpdateGraphBufferHead", n, context);
                // The effect lets go of the old ring before it is given back.
                OC::Bind(effect, "GRAPHBUFFER", nullptr);
                OC::GiveBack(m_graphBuffer);
                m_graphBuffer = next;
                AddLabel(label, m_graphTime, v);
            }
        }
    }
    // Runs even without a new sample, because the time and the display settings may have changed.
    GenerateGeometry(context);
    // Advanced last, so that the sample, its label and the geometry of this frame share one time.
    m_graphTime += double(step);
}

bool GraphGeometryNode::GenerateGeometry(RenderContext* context)
{
    // Done before the early returns below, so a failed rebuild leaves no stale geometry to draw.
    ReturnGenerated();
    BaseShader* effect = m_generatorShader;
    if (!m_graphBuffer || !effect) return false;
    const char* technique = m_displayMode == kRadial ? "GenerateGeometryRadial" : "GenerateGeometryLinear";
    if (!OC::HasTechnique(effect, technique)) return false;
    const uint32_t n = m_graphBufferSize;

    OC::BindUInt(effect, "NEWTIME", uint32_t(int32_t(m_graphTime * 100.0)));
    OC::Bind(effect, "GRAPHBUFFER", m_graphBuffer);
    OC::BindUInt(effect, "GRAPHADDMODE", uint32_t(m_addMode));
    OC::BindFloat(effect, "AMPLITUDESCALE", m_amplitudeScale.GetValue());
    OC::BindFloat(effect, "MAXDISPLAYTIME", VisibleDuration());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BOTTOMCOLOUR")) p->SetFloat4(m_bottomColour);
    OC::BindFloat(effect, "MAXVALUE", m_maxValue.GetValue());
    OC::BindFloat(effect, "MINVALUE", m_minValue.GetValue());
    D3D11::Texture* ramp = nullptr;
    const float now = context ? context->m_time : 0.0f;
    // The first enabled ramp node that is in range and has a texture wins. Without one, the effect
    // is told not to use the texture.
    for (uint32_t i = 0; i < m_colourRamp.GetNumLinks() && !ramp; ++i) {
        Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
        if (node && node->m_enabled && node->IsInRangeAt(now) && node->IsKindOf(ColourRampNode::kTypeId))
            ramp = static_cast<ColourRampNode*>(node)->GetRampTexture();
    }
    effect->SetTexture("COLOURRAMPTEXTURE", ramp);
    effect->SetInt("USECOLOURRAMPTEXTURE", ramp ? 1 : 0);

    // Four vertices, one quad and one line per ring element.
    struct Shape {
        Generated m_which;
        uint32_t m_count;
        uint32_t m_size;
        const char* m_semantic;
    };
    const Shape shapes[] = {
        {kPositions, 4 * n, 16, "RWPOSITIONBUFFER"},
        {kNormals, 4 * n, 16, "RWNORMALBUFFER"},
        {kUVs, 4 * n, 16, "RWUVBUFFER"},
        {kColours, 4 * n, 16, "RWCOLOURBUFFER"},
        {kPolygonOffsetCounts, n, 8, "RWPOLYGONOFFSETCOUNTBUFFER"},
        {kPolygonIndices, 4 * n, 4, "RWPOLYGONINDEXBUFFER"},
        {kWingedEdges, n, 16, "RWWINGEDEDGEBUFFER"},
    };
    for (const Shape& s : shapes) {
        m_buffers[s.m_which] = OC::Borrow(s.m_count, s.m_size);
        // All or nothing: one failed borrow returns those already taken, so a partial set never
        // reaches Render.
        if (!m_buffers[s.m_which]) {
            ReturnGenerated();
            return false;
        }
        m_buffers[s.m_which]->ClearUnorderedAccessView(0);
        if (s.m_semantic) OC::Bind(effect, s.m_semantic, m_buffers[s.m_which]);
    }
    OC::Run(effect, technique, n, context);
    OC::Bind(effect, "GRAPHBUFFER", nullptr);
    // Every element has its edge and polygon slot (a hidden one is empty):
    // the counts are fixed by the ring's size.
    if (!m_countBuffers[0]) {
        const uint32_t vertices[4] = {4 * n, 0, 0, 0}, slots[4] = {n, 0, 0, 0};
        // The ring size is the only input, so these are made once and kept across rebuilds;
        // ReturnGenerated leaves them alone.
        m_countBuffers[0] = OC::Make(4, 4, vertices);
        m_countBuffers[1] = OC::Make(4, 4, slots);
    }

    // Two indices for each line and six for each quad's two triangles: a ring of 64 needs 128 and
    // 384. If one of these borrows fails, the other geometry can still be drawn.
    m_buffers[kLineIndices] = OC::Borrow(2 * n, 4);
    m_buffers[kTriangleIndices] = OC::Borrow(6 * n, 4);
    if (m_buffers[kLineIndices] && OC::HasTechnique(effect, "GenerateLineIndexBuffer")) {
        OC::Bind(effect, "RWINDEXBUFFER", m_buffers[kLineIndices]);
        OC::Bind(effect, "WINGEDEDGEBUFFER", m_buffers[kWingedEdges]);
        OC::Run(effect, "GenerateLineIndexBuffer", n, context);
    }
    if (m_buffers[kTriangleIndices] && OC::HasTechnique(effect, "GenerateTriangleIndexBuffer")) {
        // Index slots the technique leaves unwritten then form triangles with three equal corners,
        // which draw nothing.
        m_buffers[kTriangleIndices]->ClearUnorderedAccessView(0);
        OC::Bind(effect, "RWINDEXBUFFER", m_buffers[kTriangleIndices]);
        OC::Bind(effect, "POLYGONINDEXBUFFER", m_buffers[kPolygonIndices]);
        OC::Bind(effect, "POLYGONOFFSETCOUNTBUFFER", m_buffers[kPolygonOffsetCounts]);
        OC::Run(effect, "GenerateTriangleIndexBuffer", n, context);
    }
    // The inputs are unbound so that the effect keeps no hold on buffers that the next rebuild
    // gives back.
    OC::Bind(effect, "WINGEDEDGEBUFFER", nullptr);
    OC::Bind(effect, "POLYGONINDEXBUFFER", nullptr);
    OC::Bind(effect, "POLYGONOFFSETCOUNTBUFFER", nullptr);

    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    struct Target {
        BaseGeometry* m_geometry;
        Generated m_indices;
        uint32_t m_primitives;
        Platform::Gpu::PrimitiveTopology m_topology;
    };
    // Both geometries share the vertex buffers and differ in indices, topology and primitive
    // count: for a ring of 64, 64 lines or 128 triangles.
    for (const Target& t : {Target{m_lineGeometry, kLineIndices, n, Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST},
                            Target{m_triangleGeometry, kTriangleIndices, 2 * n,
                                   Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST}}) {
        t.m_geometry->SetBounds(lo, hi);
        t.m_geometry->m_topology = t.m_topology;
        t.m_geometry->m_positions = m_buffers[kPositions];
        t.m_geometry->m_normals = m_buffers[kNormals];
        t.m_geometry->m_uvs = m_buffers[kUVs];
        t.m_geometry->m_colours = m_buffers[kColours];
        t.m_geometry->m_indices = m_buffers[t.m_indices];
        t.m_geometry->m_indexCount = m_buffers[t.m_indices] ? m_buffers[t.m_indices]->GetElementCount() : 0;
        t.m_geometry->m_vertexCount = 4 * n;
        // Zero without an index buffer, which makes Render skip this geometry.
        t.m_geometry->m_primitiveCount = m_buffers[t.m_indices] ? t.m_primitives : 0;
    }
    return true;
}

void GraphGeometryNode::GetGeometryBounds(float bounds[6]) const
{
    // Before the first successful rebuild the geometry has no positions, and the unit box stands
    // in.
    if (m_lineGeometry && m_lineGeometry->m_positions) {
        m_lineGeometry->GetBounds(bounds);
        return;
    }
    const float unit[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(unit, unit + 6, bounds);
}

bool GraphGeometryNode::FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare, float)
{
    GG::InstanceSource source;
    source.m_own = {m_buffers[kPositions], m_buffers[kNormals], m_buffers[kUVs], m_buffers[kColours]};
    source.m_wingedEdges = m_buffers[kWingedEdges];
    source.m_triangleIndices = m_buffers[kTriangleIndices];
    source.m_vertexCount = 4 * m_graphBufferSize;
    // Capacity divided by three: a ring of 64 has 384 indices, hence 128 triangles, including
    // those of hidden elements.
    source.m_triangleCount = m_buffers[kTriangleIndices] ? m_buffers[kTriangleIndices]->GetElementCount() / 3 : 0;
    source.m_wingedEdgeCount = m_graphBufferSize;
    GetGeometryBounds(source.m_bounds);
    source.m_colour = m_lineColour;
    return GG::FillObjectInstance(record, context, prepare, *this, m_deformEffect, m_deform, source);
}

void GraphGeometryNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    GG::DrawBounds(static_cast<RenderContext*>(context), m_boxDrawer, m_lineGeometry, m_worldMatrix);
}

// ---- drawing

void GraphGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Shader* shader = m_defaultUberShader;
    if (!shader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // A second Render before the next Update must not add another sample or advance the clock. A
    // disabled node has returned by now, so its graph stands still, while one that is merely
    // invisible keeps recording.
    if (!m_updatedThisFrame) {
        UpdateGraph(context);
        m_updatedThisFrame = true;
    }
    if (!m_lineGeometry || !manager) return;
    context->m_drawSettings.Reset();

    // Without generated vertices (no generator effect or technique) there
    // is nothing to draw: no elements are added.
    const bool generated = m_buffers[kPositions] != nullptr;
    const GG::VertexBuffers own{m_buffers[kPositions], m_buffers[kNormals], m_buffers[kUVs], m_buffers[kColours]};
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    // When no deformed result is in place, the node's own buffers are set as the streams to draw.
    if (generated && !GG::ApplyDeformers(*this, context, manager, m_deformEffect.Get(), 4 * m_graphBufferSize, own,
                                         m_deform))
        GG::SetDrawOverrides(g, own);
    context->m_world = m_worldMatrix;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);

    // Invisibility only switches drawing off for this node; the saved value is restored at the end
    // so that later nodes are unaffected.
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    if (generated && m_showPolygons && m_triangleGeometry->m_primitiveCount > 0) {
        GG::UseStateStreams(*m_triangleGeometry, g);
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_triangleGeometry, shader)) {
            GG::ApplyMaterialToElement(*element, material, m_material, this);
            // The fixed unit bounds are not the graph's (its height is the
            // amplitude): nothing is culled.
            element->m_frustumCull = false;
        }
    }
    if (generated && m_showLines && m_lineGeometry->m_primitiveCount > 0) {
        // Line opacity is the product of both settings: a colour alpha of 0.8 and a line alpha of
        // 0.5 give 0.4.
        const float colour[4] = {m_lineColour[0], m_lineColour[1], m_lineColour[2],
                                 m_lineColour[3] * m_lineAlpha.GetValue()};
        if (EffectRenderElement* element =
                GG::AddOutlineLines(context, *manager, *m_lineGeometry, shader, colour, material, m_material, this))
            element->m_frustumCull = false;
    }
    // Comes before the restore below, so the labels are rendered under the same drawing switch as
    // the graph.
    DrawLabels(context, manager);
    // Cleared so that the next node does not inherit this graph's streams or settings.
    context->m_objectDeformContext.Reset();
    context->m_drawSettings.Reset();
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

void GraphGeometryNode::DrawLabels(RenderContext* context, RenderManager* manager)
{
    // Only the first link serves as the template; without an enabled text node there, no labels
    // are drawn.
    Scenegraph::BaseNode* linked = m_textNode.GetNumLinks() > 0 ? m_textNode.GetNode(0) : nullptr;
    if (!linked || !linked->m_enabled || !linked->IsKindOf(TextNode::kTypeId)) return;
    const double t1 = m_graphTime, d = VisibleDuration();
    for (uint32_t slot = 0; slot < kLabelSlots; ++slot) {
        const Label& label = m_labels[slot];
        if (label.m_text.empty() || label.m_time < t1 - d || label.m_time > t1) continue;
        TextNode* copy = m_labelTextNodes[slot].get();
        // The copy comes first, since opacity, position, justification and text are then replaced
        // with the label's own.
        linked->CopyTo(copy);
        const float w = LabelWeight(label.m_time, t1, d);
        // Squaring softens the fade: a weight of 0.5 gives an opacity of 0.25.
        copy->m_alpha.SetDefaultValue(w * w);
        copy->m_alpha.SetValue(w * w);
        for (int32_t k = 0; k < 3; ++k) {
            Scenegraph::Envelope* position = copy->GetTransformEnvelope(Scenegraph::Node::kPositionX + k);
            position->SetDefaultValue(label.m_position[k]);
            position->SetValue(label.m_position[k]);
        }
        // On the radial graph the justification depends on the side the label is on, split at x =
        // 0; the linear graph uses one setting throughout.
        copy->m_justification = m_displayMode == kRadial ? (label.m_position[0] < 0.0f ? 1 : 0) : 2;
        copy->SetText(label.m_text);
        copy->RenderHierarchy(this, context, manager);
    }
}

} // namespace Tessarine::Fwd
