/*
 * Turns an image into contour lines with a chain of compute passes and draws them with the uber
 * shader's line technique, without reading any count back to the CPU. GenerateLines borrows its
 * buffers and textures from the render target cache, runs the passes in a fixed order and returns
 * the scratch ones. The output buffers stay borrowed after Render and go back at the start of the
 * next GenerateLines or in the destructor. Counts travel from append counters through a small
 * count buffer into indirect dispatch and draw arguments. The generator effect is shared by the
 * nodes and counted by its users.
 */
#include "fwd/geometry/LinesFromImageGeometryNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "platform/gpu/Context.h"
#include "resource/LineMaterial.h"

#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_linesFromImageGeometryNodeListed =
        Scenegraph::ListParameterTable("LinesFromImageGeometryNode", kLinesFromImageGeometryNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;
namespace OC = ObjectCompute;
namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kLinesFromImageEffectFile = "LinesFromImageShader.fx";

// The effect every node of the class shares while one holds it.
struct LfiSharedEffect {
    BaseShader* m_effect = nullptr;
    uint32_t m_users = 0;
} g_linesFromImageShader;

// Each successful call adds one user and must be matched by one LfiReleaseShared. With three nodes
// holding the effect the count is 3, and the effect goes when the third lets go. Without a device,
// or when the effect cannot be made, it returns null and counts nothing, so the caller can try
// again later.
BaseShader* LfiAcquireShared()
{
    LfiSharedEffect& slot = g_linesFromImageShader;
    if (!slot.m_effect) {
        if (!D3D11::RenderDevice::GetInstance()) return nullptr;
        Core::Ref<BaseShader> made = BaseShader::CreateFromEmbedded(kLinesFromImageEffectFile);
        if (!made) return nullptr;
        // Detach hands the reference over to the slot, which LfiReleaseShared gives up with the
        // last user.
        slot.m_effect = made.Detach();
        slot.m_users = 0;
    }
    ++slot.m_users;
    return slot.m_effect;
}

void LfiReleaseShared()
{
    LfiSharedEffect& slot = g_linesFromImageShader;
    if (!slot.m_effect || slot.m_users == 0) return;
    if (--slot.m_users == 0) {
        slot.m_effect->Release();
        slot.m_effect = nullptr;
    }
}

// Null without a device, which makes the borrowing helpers return null instead of failing.
D3D11::RenderTargetCache* LfiCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A cache buffer whose hidden counter starts at 0, or null.
D3D11::StructuredBuffer* LfiBorrowCounted(uint32_t count, uint32_t elementSize)
{
    D3D11::RenderTargetCache* cache = LfiCache();
    D3D11::StructuredBuffer* buffer = cache ? cache->GetStructuredBuffer(count, elementSize, false, true) : nullptr;
    if (buffer) buffer->ResetCounter();
    return buffer;
}

// Cached buffers can still hold what an earlier borrower wrote, so a pass that counts upwards or
// leaves entries untouched needs this known starting value.
D3D11::StructuredBuffer* LfiBorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value)
{
    D3D11::StructuredBuffer* buffer = OC::Borrow(count, elementSize);
    if (buffer) buffer->ClearUnorderedAccessView(value);
    return buffer;
}

// A one-channel 32-bit integer texture that shaders can both read and write, with every pixel set
// to the given value.
D3D11::Texture* LfiBorrowTexture(uint32_t width, uint32_t height, uint32_t value)
{
    D3D11::RenderTargetCache* cache = LfiCache();
    D3D11::Texture* texture = cache ? cache->GetTexture(width, height, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1,
                                                        true, Gpu::FORMAT_R32_UINT)
                                    : nullptr;
    if (texture) texture->ClearUnorderedAccessView(value);
    return texture;
}

// Takes the pointer by reference and nulls it, so a member cannot go on naming a buffer that the
// cache may lend to someone else.
void LfiGiveBack(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

// The pointer is passed by value here, so the caller's copy keeps its old address and must not be
// used afterwards.
void LfiGiveBack(D3D11::Texture* texture)
{
    D3D11::RenderTargetCache* cache = LfiCache();
    if (texture && cache) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
}

void LfiBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void LfiBindTarget(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

// Direct3D 11 does not let a resource be read as a shader input while it is still bound for
// unordered access. Clearing the slots after a pass lets the next one read what was just written.
void LfiUnbindTargets()
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Runs the technique when the effect has it: the groups given, or the
// arguments a GPU pass wrote. False when it is missing.
bool LfiRun(BaseShader* effect, const char* name, RenderContext& context, uint32_t x, uint32_t y,
            D3D11::DrawIndirectArgumentBuffer* arguments = nullptr)
{
    D3D11::ShaderTechnique* technique = effect->GetTechnique(name);
    if (!technique || !effect->SetTechnique(technique)) return false;
    // Indirect arguments take precedence, so callers that pass them give 0, 0 for the groups.
    // Without them, a zero in either direction dispatches nothing but still returns true: an image
    // 6 pixels wide gives 6 / 8 = 0 groups.
    if (arguments)
        effect->DispatchAllPassesIndirect(context, arguments);
    else if (x > 0 && y > 0)
        effect->DispatchAllPasses(context, x, y, 1);
    LfiUnbindTargets();
    return true;
}

} // namespace

LinesFromImageGeometryNode::LinesFromImageGeometryNode()
{
    for (uint32_t id : kMaterialTypeIds) m_material.AddAcceptedType(id);
    Scenegraph::DeclareParameters(*this, kLinesFromImageGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    // The node's own material starts out unlit, in line with the line technique, which draws the
    // colour as it is.
    m_ownMaterial.m_modes[P::kLit] = 0;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_sharedGenerator = LfiAcquireShared();
}

LinesFromImageGeometryNode::~LinesFromImageGeometryNode()
{
    // Goes first because it also clears the stream pointers inside m_geometry, which is released
    // next.
    ReturnOutputs();
    if (m_geometry) m_geometry->Release();
    // Only a node that did acquire the shared effect counts as a user. One that ran entirely on
    // its own generator shader must not lower the count.
    if (m_sharedGenerator) LfiReleaseShared();
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t LinesFromImageGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoSource);
    out.PushBack(&m_material);
    // A separate statement because C++ does not fix the order in which the operands of + are
    // evaluated. This way the material's inputs are listed before the base node's.
    const int32_t textures = m_ownMaterial.GetNodeInputs(out);
    return 2 + textures + Node::GetNodeInputs(out);
}

void LinesFromImageGeometryNode::SetGeneratorShader(BaseShader* shader)
{
    m_generatorShader = Core::Ref<BaseShader>::Share(shader);
}

// A shader given through SetGeneratorShader wins over the shared effect. The result is null while
// there is no device, and GenerateLines then stops early.
BaseShader* LinesFromImageGeometryNode::GetGeneratorShader()
{
    if (m_generatorShader) return m_generatorShader.Get();
    // A node made before the device takes the shared effect once there is one.
    if (!m_sharedGenerator) m_sharedGenerator = LfiAcquireShared();
    return m_sharedGenerator;
}

// Runs at the start of each GenerateLines, after a failed one and on destruction, so it has to
// cope with outputs that were never borrowed.
void LinesFromImageGeometryNode::ReturnOutputs()
{
    LfiGiveBack(m_positionBuffer);
    LfiGiveBack(m_normalBuffer);
    LfiGiveBack(m_uvBuffer);
    LfiGiveBack(m_colourBuffer);
    LfiGiveBack(m_vertexCountBuffer);
    LfiGiveBack(m_indexBuffer);
    if (m_geometry) {
        // The geometry must not keep pointing at buffers that are back in the cache.
        m_geometry->m_indices = nullptr;
        m_geometry->m_positions = m_geometry->m_normals = m_geometry->m_uvs = m_geometry->m_colours = nullptr;
    }
}

// Contour segments become vertices, then indexed lines, then tables of the lines at each vertex,
// which are regenerated, optionally joined and used for smoothing before the indices are written.
// Each pass reads what an earlier one wrote, so their order matters. False means that there are no
// outputs: no effect, no context, no usable image or a failed borrow.
bool LinesFromImageGeometryNode::GenerateLines(RenderContext* context)
{
    ReturnOutputs();
    BaseShader* effect = GetGeneratorShader();
    if (!effect || !context) return false;
    D3D11::Texture* image = m_videoSource.GetTextureAndTransform(context, nullptr);
    // The zero sizes are refused here because the inverse size below divides by both.
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return false;
    const uint32_t width = image->GetWidth(), height = image->GetHeight();

    // Made on first use: the argument generator needs the device.
    if (!m_generateDrawCall) m_generateDrawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // The geometry and both argument buffers are made together, so a non-null geometry implies
    // that the arguments exist.
    if (!m_geometry) {
        m_geometry = new BaseGeometry();
        m_dispatchArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
        // The uber shader reads the line indices from a structured buffer,
        // so the draw is an unindexed one of 2 x lines vertices.
        m_drawArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    }

    effect->SetTexture("IMAGETEXTURE", image);
    const float inverseSize[4] = {1.0f / float(width), 1.0f / float(height), 0.0f, 0.0f};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETEXTUREINVSIZE")) p->SetFloat2(inverseSize);

    // Borrowed for this frame only, given back below.
    D3D11::StructuredBuffer* segments = LfiBorrowCounted(kMaxSegments, 16);
    // Starts at 0 so that only edges marked by the first pass count as crossed, while the index
    // texture below starts at 0xFFFFFFFF, which cannot be confused with vertex 0.
    D3D11::Texture* used = LfiBorrowTexture(width, height, 0);
    D3D11::StructuredBuffer* count = LfiBorrowCleared(4, 4, 0);
    D3D11::Texture* indices = LfiBorrowTexture(width, height, 0xFFFFFFFFu);
    D3D11::StructuredBuffer* lineVertices = OC::Borrow(kMaxVertices, 8);
    D3D11::StructuredBuffer* lines = LfiBorrowCounted(kMaxLines, 8);
    D3D11::StructuredBuffer* vertexLineCounts = LfiBorrowCleared(kMaxVertices, 4, 0);
    D3D11::StructuredBuffer* vertexLines = OC::Borrow(kMaxVertices * kLinesPerVertex, 4);
    D3D11::StructuredBuffer* vertexLineCounts2 = OC::Borrow(kMaxVertices, 4);
    D3D11::StructuredBuffer* vertexLines2 = OC::Borrow(kMaxVertices * kLinesPerVertex, 4);
    // Needs a hidden counter because the vertex count is taken from it once the vertices have been
    // created.
    m_positionBuffer = LfiBorrowCounted(kMaxVertices, GG::kPositionBytes);
    m_normalBuffer = OC::Borrow(kMaxVertices, GG::kNormalBytes);
    m_uvBuffer = OC::Borrow(kMaxVertices, GG::kUVBytes);
    m_colourBuffer = OC::Borrow(kMaxVertices, GG::kColourBytes);
    m_vertexCountBuffer = LfiBorrowCleared(4, 4, 0);
    m_indexBuffer = OC::Borrow(kMaxIndices, 4);
    // Zeroes entries left by an earlier borrower, then puts the counter at 0 so that this frame's
    // lines start at entry 0.
    if (lines) lines->ClearUnorderedAccessView(0);
    if (lines) lines->ResetCounter();

    // All or nothing: with one borrow missing no pass runs, but the code still goes on to the
    // unbinding and the returns below, so the borrows that did succeed are given back.
    const bool ready = segments && used && count && indices && lineVertices && lines && vertexLineCounts &&
                       vertexLines && vertexLineCounts2 && vertexLines2 && m_positionBuffer && m_normalBuffer &&
                       m_uvBuffer && m_colourBuffer && m_vertexCountBuffer && m_indexBuffer;
    if (ready) {
        // Contour segments, and the pixel edges they cross.
        OC::Bind(effect, "RWLINEBUFFER", segments);
        LfiBindTarget(effect, "RWLINEINDEXTEXTURE", used);
        LfiRun(effect, "MarchingSquares", *context, width / 8, height / 8);
        // The counter holds the number of segments only after the pass has run. Copied to a
        // buffer, it sizes the later dispatch on the GPU, with kMaxSegments passed as the limit.
        segments->CopyCountTo(count);
        m_generateDrawCall->GenerateDispatch(m_dispatchArguments, count, 0, kGroupSize, kMaxSegments);

        // One vertex per crossed edge.
        OC::Bind(effect, "RWPOSITIONBUFFER", m_positionBuffer);
        OC::Bind(effect, "RWNORMALBUFFER", m_normalBuffer);
        OC::Bind(effect, "RWUVBUFFER", m_uvBuffer);
        OC::Bind(effect, "RWCOLOURBUFFER", m_colourBuffer);
        OC::Bind(effect, "RWLINEVERTEXBUFFER", lineVertices);
        // The same semantic was bound to the used texture in the first pass. It now receives the
        // vertex indices, and the used texture becomes an input.
        LfiBindTarget(effect, "RWLINEINDEXTEXTURE", indices);
        LfiBindTexture(effect, "LINEUSEDTEXTURE", used);
        LfiRun(effect, "CreateMarchingSquaresVertices", *context, width / 8, height / 8);
        // Taken now because smoothing may replace the position buffer with one whose own counter
        // starts at 0.
        m_positionBuffer->CopyCountTo(m_vertexCountBuffer);
        // The index texture is read by the next pass, so it stops being a target first.
        LfiBindTarget(effect, "RWLINEINDEXTEXTURE", nullptr);

        // The segments as lines between those vertices, listed per vertex.
        LfiBindTexture(effect, "LINEINDEXTEXTURE", indices);
        OC::Bind(effect, "LINEVERTEXBUFFER", lineVertices);
        OC::Bind(effect, "LINECOUNTBUFFER", count);
        OC::Bind(effect, "LINEBUFFER", segments);
        OC::Bind(effect, "RWINDEXEDLINEBUFFER", lines);
        OC::Bind(effect, "RWVERTEXLINECOUNTBUFFER", vertexLineCounts);
        OC::Bind(effect, "RWVERTEXLINEINDEXBUFFER", vertexLines);
        LfiRun(effect, "GenerateIndexedLines", *context, 0, 0, m_dispatchArguments);
        OC::Bind(effect, "RWINDEXEDLINEBUFFER", nullptr);

        OC::Bind(effect, "VERTEXLINECOUNTBUFFER", vertexLineCounts);
        OC::Bind(effect, "VERTEXLINEINDEXBUFFER", vertexLines);
        // A pass cannot read and write the same table, so this one writes to a second pair. The
        // swap afterwards keeps vertexLineCounts and vertexLines as the names of the current
        // tables.
        OC::Bind(effect, "RWVERTEXLINECOUNTBUFFER", vertexLineCounts2);
        OC::Bind(effect, "RWVERTEXLINEINDEXBUFFER", vertexLines2);
        LfiRun(effect, "RegenerateLines", *context, kVertexGroups, 1);
        std::swap(vertexLineCounts, vertexLineCounts2);
        std::swap(vertexLines, vertexLines2);
        // An optional pass. An effect without it, or a failed borrow, leaves the regenerated
        // tables in use.
        if (effect->GetTechnique("JoinVertices")) {
            D3D11::StructuredBuffer* joinedCounts = LfiBorrowCleared(kMaxVertices, 4, 0);
            D3D11::StructuredBuffer* joined = OC::Borrow(kMaxVertices * kLinesPerVertex, 4);
            if (joinedCounts && joined) {
                OC::Bind(effect, "VERTEXLINECOUNTBUFFER", vertexLineCounts);
                OC::Bind(effect, "VERTEXLINEINDEXBUFFER", vertexLines);
                OC::Bind(effect, "RWVERTEXLINECOUNTBUFFER", joinedCounts);
                OC::Bind(effect, "RWVERTEXLINEINDEXBUFFER", joined);
                LfiRun(effect, "JoinVertices", *context, kVertexGroups, 1);
                std::swap(vertexLineCounts, joinedCounts);
                std::swap(vertexLines, joined);
            }
            // After the swap these names hold the older tables, so it is those that go back, while
            // the joined ones stay in use until the end.
            LfiGiveBack(joinedCounts);
            LfiGiveBack(joined);
        }
        // The tables are inputs from here on, so they are released as targets.
        OC::Bind(effect, "RWVERTEXLINECOUNTBUFFER", nullptr);
        OC::Bind(effect, "RWVERTEXLINEINDEXBUFFER", nullptr);

        // The line count drives the rest: at most the lines' capacity.
        lines->CopyCountTo(count);
        // Two vertices per line: 500 lines give a draw of 1000 vertices.
        m_generateDrawCall->GenerateDraw(m_drawArguments, count, 0, 2);
        m_generateDrawCall->GenerateDispatch(m_dispatchArguments, count, 0, kGroupSize, kMaxLines);

        OC::Bind(effect, "VERTEXLINECOUNTBUFFER", vertexLineCounts);
        OC::Bind(effect, "VERTEXLINEINDEXBUFFER", vertexLines);
        OC::Bind(effect, "INDEXEDLINEBUFFER", lines);
        if (effect->GetTechnique("SmoothLines")) {
            // Each round reads the current positions, writes a newly borrowed buffer and returns
            // the old one, so no more than two position buffers are held at once. With 3 rounds
            // the third result is what remains. A count of 0 or less leaves the positions alone,
            // and a failed borrow keeps the last finished round.
            for (int32_t i = 0; i < m_smoothIterations; ++i) {
                D3D11::StructuredBuffer* smoothed = LfiBorrowCounted(kMaxVertices, GG::kPositionBytes);
                if (!smoothed) break;
                OC::Bind(effect, "POSITIONBUFFER", m_positionBuffer);
                OC::Bind(effect, "RWPOSITIONBUFFER", smoothed);
                LfiRun(effect, "SmoothLines", *context, kVertexGroups, 1);
                // Unbound before the buffer goes back, so the effect does not hold on to a
                // returned one.
                OC::Bind(effect, "POSITIONBUFFER", nullptr);
                LfiGiveBack(m_positionBuffer);
                m_positionBuffer = smoothed;
            }
        }

        OC::Bind(effect, "RWINDEXBUFFER", m_indexBuffer);
        OC::Bind(effect, "LINECOUNTBUFFER", count);
        // Sized by the line count through the arguments rebuilt above, no longer by the segment
        // count.
        LfiRun(effect, "GenerateIndices", *context, 0, 0, m_dispatchArguments);
    }
    // Nothing of this frame stays bound to the effect.
    for (const char* semantic :
         {"RWLINEBUFFER", "RWPOSITIONBUFFER", "RWNORMALBUFFER", "RWUVBUFFER", "RWCOLOURBUFFER", "RWLINEVERTEXBUFFER",
          "LINEVERTEXBUFFER", "LINECOUNTBUFFER", "LINEBUFFER", "RWINDEXEDLINEBUFFER", "RWVERTEXLINECOUNTBUFFER",
          "RWVERTEXLINEINDEXBUFFER", "VERTEXLINECOUNTBUFFER", "VERTEXLINEINDEXBUFFER", "INDEXEDLINEBUFFER",
          "POSITIONBUFFER", "RWINDEXBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    for (const char* semantic : {"LINEUSEDTEXTURE", "LINEINDEXTEXTURE", "IMAGETEXTURE"})
        LfiBindTexture(effect, semantic, nullptr);
    LfiBindTarget(effect, "RWLINEINDEXTEXTURE", nullptr);
    // The swaps only exchanged names, so each of these pointers still stands for a different
    // buffer and each one is returned exactly once.
    LfiGiveBack(segments);
    LfiGiveBack(used);
    LfiGiveBack(count);
    LfiGiveBack(indices);
    LfiGiveBack(lineVertices);
    LfiGiveBack(lines);
    LfiGiveBack(vertexLineCounts);
    LfiGiveBack(vertexLines);
    LfiGiveBack(vertexLineCounts2);
    LfiGiveBack(vertexLines2);
    if (!ready) {
        // Some outputs may have been borrowed before another failed. They go back now, which also
        // leaves m_positionBuffer null for the test in Render.
        ReturnOutputs();
        return false;
    }

    // These are capacities, not this frame's amounts, which only the GPU knows. The draw takes its
    // real vertex count from m_drawArguments.
    m_geometry->m_vertexCount = kMaxVertices;
    m_geometry->m_primitiveCount = kMaxLines;
    m_geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_geometry->m_indices = m_indexBuffer;
    m_geometry->m_indexCount = kMaxIndices;
    const float lo[3] = {-1.0f, -1.0f, -1.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
    m_geometry->SetBounds(lo, hi);
    return true;
}

void LinesFromImageGeometryNode::Render(Scenegraph::RenderContext* baseContext,
                                        Scenegraph::BaseRenderManager* baseManager)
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
    // A frame without an image draws nothing: no element stands without
    // vertex data behind it.
    if (!GenerateLines(context) || !m_geometry || !m_positionBuffer) return;
    context->m_drawSettings.Reset();

    ObjectGeometryState& g = context->m_objectDeformContext;
    // The state lives in the shared context, so whatever an earlier object left there is cleared
    // before this node's streams are set.
    g.Reset();
    GG::SetDrawOverrides(g, {m_positionBuffer, m_normalBuffer, m_uvBuffer, m_colourBuffer});
    // Every line is of the "other" kind, drawn at full weight.
    g.m_lineMode = TessarineResource::LineMaterial::kOther;
    for (float& w : g.m_lineWeights0) w = 1.0f;
    GG::UseStateStreams(*m_geometry, g);
    // Set after UseStateStreams so that the geometry ends up with this frame's line indices.
    m_geometry->m_indices = m_indexBuffer;

    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_material, m_ownMaterial, context);
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // Only ever turns drawing off. A visible node keeps the value that was already in the context.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_geometry, shader)) {
        // Applied before the settings below, so that the indirect arguments, technique, lighting
        // and culling chosen there have the last word.
        GG::ApplyMaterialToElement(*element, material, m_ownMaterial, this);
        element->m_drawArguments = m_drawArguments;
        element->m_techniqueName = "LinesDefault";
        // The line technique draws the colour as it is, in the colour pass
        // only: a lit element would wait for the lighting passes instead.
        element->m_lit = false;
        // The geometry's bounds are a fixed cube from -1 to 1 that does not follow the lines, so
        // culling against it could drop lines that are in view.
        element->m_frustumCull = false;
    }
    // Also reached when no element was made, so the saved draw flag is handed back on that path
    // too.
    GG::EndDraw(context, savedDrawEnabled);
}

void LinesFromImageGeometryNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    GG::DrawBounds(static_cast<RenderContext*>(baseContext), m_boundingBoxDrawer, m_geometry, m_worldMatrix);
}

} // namespace Tessarine::Fwd
