/*
 * Turns a text node's string into a GPU mesh and draws it. Render gathers the text, then
 * GenerateTextGeometry lays it out on the CPU and RunGenerator runs the compute passes that fill
 * the m_generated buffers, after which SetUpGeometries points the geometries at them. Draw then
 * submits front, extruded and line elements, using deformed copies when ApplyDeformers made some,
 * and RenderInstance submits the undeformed mesh through a separate path. Buffers that were
 * borrowed go back with GiveBack, while those the node created itself are released. Layout,
 * generated buffers and counts are dropped together, so the rest of the code tests
 * m_generated[kPositions] to learn whether a mesh exists.
 */
#include "fwd/geometry/TextNode.h"

#include "core/math/Colour.h"
#include "core/system/LogMessage.h"
#include "core/system/Font.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_textNodeListed = Scenegraph::ListParameterTable("TextNode", kTextNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// Type ids of the nodes the material inputs take: material nodes and
// multi-material selectors.
// Extrusions below this draw only the front.
constexpr float kMinimumExtrusion = 1e-5f;

// The font buffers, in the order of m_fontBuffers.
enum FontBuffer { kFontPositions, kFontBevels, kFontIndices, kFontVertexLists, kFontVertexTriangles, kFontEdges, kFontRanges };
// RunGenerator binds m_fontBuffers[i] to the semantic at the same index, so this list must keep
// the order of the FontBuffer enum. A new font buffer needs an entry in both.
constexpr const char* kFontSemantics[] = {"FONTVERTEXBUFFER",
                                          "FONTBEVELBUFFER",
                                          "FONTINDEXBUFFER",
                                          "FONVERTEXPOLYGONTOFFSETCOUNTBUFFER",
                                          "FONTVERTEXPOLYGONINDEXBUFFER",
                                          "FONTWINGEDEDGEBUFFER",
                                          "FONTOFFSETCOUNTBUFFER"};

// The element count is the data's byte size over the element size, so a flat float array can
// become a buffer of vectors: 30 floats with an element size of 12 give 120 / 12 = 10 elements.
// The element size has to divide the byte size, or the tail is dropped.
template <class T> D3D11::StructuredBuffer* MakeFrom(const std::vector<T>& data, uint32_t elementSize)
{
    return OC::Make(uint32_t(data.size() * sizeof(T) / elementSize), elementSize, data.data());
}

} // namespace

// Both material inputs accept the same node types. The default uber shader acquired here is paired
// with the release in the destructor and is held even when SetDrawShader later supplies another
// one.
TextNode::TextNode()
{
    for (uint32_t id : kMaterialTypeIds) {
        m_material.AddAcceptedType(id);
        m_extrudedMaterial.AddAcceptedType(id);
    }
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kTextNodeParameters);
    // A text made without a document is lit, as a document's material
    // group starts.
    using P = TessarineResource::MaterialParameters;
    m_ownMaterial.m_modes[P::kLit] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
}

TextNode::~TextNode()
{
    // Three kinds of ownership end here: borrowed buffers are given back, created buffers and
    // geometries are released, and shared effects are released only if this node acquired them.
    ReleaseGeometryBuffers();
    ReleaseFontBuffers();
    if (m_characterBuffer) m_characterBuffer->Release();
    for (BaseGeometry*& geometry : m_geometries)
        if (geometry) geometry->Release(), geometry = nullptr;
    // The job was handed the address of m_previousDeformedPositions in HandOver, so it has to run
    // before that member is given back and before the node's memory goes.
    if (m_cleanupJob) {
        // Buffers still pending go back now: the job may never run again.
        m_cleanupJob->Execute(nullptr, nullptr);
        m_cleanupJob->Release();
    }
    if (m_previousDeformedPositions) OC::GiveBack(m_previousDeformedPositions);
    OC::GiveBack(m_previousCloneBuffer);
    if (m_cloneCountBuffer) m_cloneCountBuffer->Release();
    delete m_cloneHelpers;
    if (m_deformShader) ReleaseObjectEffect(ObjectEffect::kDeform);
    if (m_sharedGenerator) ReleaseObjectEffect(ObjectEffect::kTextGenerator);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

// The effectors input comes first and the base class's inputs follow, so the returned count is one
// more than the base's. The two must stay in step when an input is added.
int32_t TextNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_effectors);
    return 1 + Scenegraph::TextNode::GetNodeInputs(out);
}

// While a shader is set here, Draw and DrawInstance use it. When the reference is empty they fall
// back to the default uber shader.
void TextNode::SetDrawShader(Shader* shader)
{
    m_drawShader = Core::Ref<Shader>::Share(shader);
}

void TextNode::SetGeneratorShader(BaseShader* shader)
{
    m_generatorShader = Core::Ref<BaseShader>::Share(shader);
}

// A generator given through SetGeneratorShader wins over the shared one. The result is null until
// GenerateTextGeometry has acquired the shared effect, so callers reached outside that path must
// allow for null.
BaseShader* TextNode::GeneratorShader() const
{
    return m_generatorShader ? m_generatorShader.Get() : m_sharedGenerator;
}

void TextNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                      Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::TextNode::Update(parent, context, manager);
    // Text that isn't static loses its mesh on each update, which makes the next Render lay it out
    // again with the current values. Static text keeps its mesh until ReleaseFrameResources or the
    // destructor drops it.
    if (m_staticGeometry == 0) ReleaseGeometryBuffers();
}

// Static text is dropped here too. The previous clone records go as well, so the first generation
// afterwards has no previous positions to write.
void TextNode::ReleaseFrameResources()
{
    Scenegraph::TextNode::ReleaseFrameResources();
    ReleaseGeometryBuffers();
    OC::GiveBack(m_previousCloneBuffer);
    m_previousCloneBuffer = nullptr;
}

// An effector counts only if it is linked, of the right kind, enabled and in range at the given
// time. RunEffectors repeats the same test when it applies them, so the two conditions must change
// together, or clone records could be made that no effector moves.
bool TextNode::HasActiveEffectors(float time) const
{
    for (uint32_t i = 0; i < m_effectors.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* node = m_effectors.GetNode(i);
        if (node && node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId) && node->m_enabled &&
            node->IsInRangeAt(time))
            return true;
    }
    return false;
}

// Makes one clone record per character, lets each active effector move the records, and returns
// the buffer. The caller owns it: RunGenerator keeps it as the next generation's previous records.
// Null means that there is nothing to apply or that a step failed, and the caller then uses the
// plain technique.
D3D11::StructuredBuffer* TextNode::RunEffectors(RenderContext* context, BaseShader* generator, uint32_t characters)
{
    if (!context || !HasActiveEffectors(context->m_time) || !OC::HasTechnique(generator, "GenerateClones") ||
        !OC::HasTechnique(generator, "GenerateGeometryCloneEffectors"))
        return nullptr;
    constexpr uint32_t kCloneRecordSize = 184;
    D3D11::StructuredBuffer* clones = OC::Borrow(RoundedCapacity(characters), kCloneRecordSize);
    if (!clones) return nullptr;
    // The capacity is rounded up beyond the character count, so clearing gives the records past
    // the last character a defined content.
    clones->ClearUnorderedAccessView(0);
    OC::Bind(generator, "RWCLONEBUFFER", clones);
    OC::BindUInt(generator, "NUMCHARACTERS", characters);
    OC::Run(generator, "GenerateClones", characters, context);
    // The write binding is removed before the effectors use the same buffer, because Direct3D 11
    // doesn't let a resource be bound for writing and reading at once.
    OC::Bind(generator, "RWCLONEBUFFER", nullptr);

    // The record count: one a character.
    if (!m_cloneCountBuffer) {
        m_cloneCountBuffer = new D3D11::StructuredBuffer();
        // Four elements of 4 bytes make 16 bytes, exactly the size of the count array copied in
        // below. The buffer is created once and reused, and a failed creation leaves the member
        // null so that the next call tries again.
        if (!m_cloneCountBuffer->Create(4, 4, true, false, nullptr)) {
            m_cloneCountBuffer->Release();
            m_cloneCountBuffer = nullptr;
        }
    }
    if (void* words = m_cloneCountBuffer ? m_cloneCountBuffer->Lock() : nullptr) {
        const uint32_t count[4] = {characters, 0, 0, 0};
        std::memcpy(words, count, sizeof(count));
        m_cloneCountBuffer->Unlock();
    }
    if (!m_cloneHelpers) m_cloneHelpers = new CloneHelpers();
    // The effectors are dispatched indirectly, with arguments derived from the count buffer, so
    // the count has to be written before this call.
    D3D11::DrawIndirectArgumentBuffer* arguments =
        m_cloneCountBuffer ? m_cloneHelpers->GetDispatchArguments(m_cloneCountBuffer) : nullptr;
    if (!arguments) {
        // Nothing has taken over the clone buffer yet, so it must go back here or it would be
        // lost.
        OC::GiveBack(clones);
        return nullptr;
    }
    for (uint32_t i = 0; i < m_effectors.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_effectors.GetNode(i);
        if (!node || !node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId) || !node->m_enabled ||
            !node->IsInRangeAt(context->m_time))
            continue;
        static_cast<Scenegraph::BaseMoEffectorNode*>(node)->ApplyToClones(context, clones, m_cloneCountBuffer,
                                                                           arguments, m_worldMatrix);
    }
    return clones;
}

// Rounds a count up to a multiple of kCapacityStep, with 0 staying 0. The mask works only if the
// step is a power of two. Were the step 256, 1 and 256 would both give 256, and 257 would give
// (256 & ~255) + 256 = 512. Subtracting one first is what keeps an exact multiple from growing by
// a whole step.
uint32_t TextNode::RoundedCapacity(uint32_t count)
{
    if (count == 0) return 0;
    return ((count - 1) & ~(kCapacityStep - 1)) + kCapacityStep;
}

// Drops the mesh and everything that describes it, so no count outlives its buffers. The
// geometries aren't touched: they keep their old buffer pointers until SetUpGeometries runs again,
// so m_generated has to be tested before drawing from them. Calling this twice is harmless because
// each slot is nulled.
void TextNode::ReleaseGeometryBuffers()
{
    for (D3D11::StructuredBuffer*& buffer : m_generated) {
        OC::GiveBack(buffer);
        buffer = nullptr;
    }
    m_layout = TextLayout();
    m_hasGeometry = false;
    m_vertexCount = m_triangleCount = 0;
}

// These buffers were created by MakeFrom for one face, so they are released here and not given
// back as the generated ones are.
void TextNode::ReleaseFontBuffers()
{
    for (D3D11::StructuredBuffer*& buffer : m_fontBuffers) {
        if (buffer) buffer->Release();
        buffer = nullptr;
    }
}

// Rebuilds the font tables only when the face pointer changes. The pointer is stored before the
// build, so a face that yields no glyph geometry isn't built again on every frame: its tables stay
// empty and GenerateTextGeometry returns false on the empty ranges.
void TextNode::UpdateFontBuffers(Core::FontFace* face)
{
    if (face == m_fontDataFace) return;
    m_fontDataFace = face;
    m_fontData = TextFontData();
    ReleaseFontBuffers();
    if (!face || !BuildTextFontData(*face, m_fontData)) return;
    // Without a device the CPU tables still serve the layout and the bounds, and only the uploads
    // are left out.
    if (!D3D11::RenderDevice::GetInstance()) return;
    const TextFontData& d = m_fontData;
    m_fontBuffers[kFontPositions] = MakeFrom(d.m_positions, 12);
    m_fontBuffers[kFontBevels] = MakeFrom(d.m_bevelDirections, 12);
    m_fontBuffers[kFontIndices] = MakeFrom(d.m_indices, 4);
    m_fontBuffers[kFontVertexLists] = MakeFrom(d.m_vertexTriangleLists, 8);
    m_fontBuffers[kFontVertexTriangles] = MakeFrom(d.m_vertexTriangles, 4);
    m_fontBuffers[kFontEdges] = MakeFrom(d.m_wingedEdges, 16);
    m_fontBuffers[kFontRanges] = MakeFrom(d.m_ranges, 24);
}

// Copies the layout's character records into a buffer that only ever grows: with room for 40
// records, 25 characters reuse it and 41 replace it with one of 41. False means that there are no
// characters, or that creating or locking the buffer failed.
bool TextNode::UploadCharacters()
{
    const uint32_t count = uint32_t(m_layout.m_characters.size());
    if (count == 0) return false;
    if (!m_characterBuffer || m_characterCapacity < count) {
        if (m_characterBuffer) m_characterBuffer->Release();
        m_characterBuffer = new D3D11::StructuredBuffer();
        m_characterCapacity = count;
        if (!m_characterBuffer->Create(count, sizeof(TextCharacter), true, false, nullptr)) {
            m_characterBuffer->Release();
            m_characterBuffer = nullptr;
            // The capacity goes back to 0 with the buffer, so the pair never claims room that
            // doesn't exist.
            m_characterCapacity = 0;
            return false;
        }
    }
    void* data = m_characterBuffer->Lock();
    if (!data) return false;
    std::memcpy(data, m_layout.m_characters.data(), count * sizeof(TextCharacter));
    m_characterBuffer->Unlock();
    return true;
}

// Returns true once a layout with geometry exists, even if no GPU mesh was made. The bounds are
// then valid without a device, and Render checks m_generated[kPositions] itself before it draws.
bool TextNode::GenerateTextGeometry(RenderContext* context)
{
    if (m_staticGeometry != 0 && m_hasGeometry) return true;
    ReleaseGeometryBuffers();
    Core::FontFace* face = GetFontFace();
    if (!face) return false;
    UpdateFontBuffers(face);
    // The tables have to be current before the layout, which reads the glyph ranges of this face
    // from m_fontData.
    PrepareText();
    if (m_fontData.m_ranges.empty() || !LayoutText(*this, *face, m_fontData, m_layout)) return false;

    // The box of every laid-out glyph, shown or not, and the extrusion.
    const float k = m_sizeScale / 64.0f;
    std::fill(std::begin(m_bounds), std::end(m_bounds), 0.0f);
    // Bounds are the minimum x, y, z followed by the maximum x, y, z. With no glyph laid out, the
    // layout's minimum is still FLT_MAX and its maximum -FLT_MAX, so this test fails and the box
    // stays zero in x and y. With a size scale of 2, k is 1/32 and a glyph coordinate of 128
    // becomes 4.
    if (m_layout.m_min[0] <= m_layout.m_max[0]) {
        m_bounds[0] = m_layout.m_min[0] * k, m_bounds[1] = m_layout.m_min[1] * k;
        m_bounds[3] = m_layout.m_max[0] * k, m_bounds[4] = m_layout.m_max[1] * k;
    }
    m_bounds[5] = m_extrudeAmount.GetValue();
    m_hasGeometry = true;

    if (!D3D11::RenderDevice::GetInstance()) return true;
    if (!m_generatorShader && !m_sharedGenerator) m_sharedGenerator = AcquireObjectEffect(ObjectEffect::kTextGenerator);
    if (!GeneratorShader()) return true;
    GpuMarker marker("GenerateTextGeometry");
    RunGenerator(context);
    return true;
}

// Runs the compute passes for m_layout. The sizes, the techniques, the font buffers and the
// dispatch limit are checked before anything is borrowed, so those failures have nothing to undo.
// Afterwards the first technique writes the vertices, the second the corners and index lists, and
// the normals follow from both.
bool TextNode::RunGenerator(RenderContext* context)
{
    BaseShader* generator = GeneratorShader();
    const TextLayout& l = m_layout;
    const uint32_t vertices = RoundedCapacity(l.m_vertexCount), triangles = RoundedCapacity(l.m_triangleCount);
    const uint32_t edges = RoundedCapacity(l.m_edgeCount);
    const uint32_t characters = uint32_t(l.m_characters.size());
    if (vertices == 0 || triangles == 0 || edges == 0 || characters == 0 ||
        !OC::HasTechnique(generator, "GenerateGeometry") || !OC::HasTechnique(generator, "GenerateGeometryIndices") ||
        std::any_of(m_fontBuffers.begin(), m_fontBuffers.end(), [](auto* b) { return !b; }))
        return false;
    // One group a character: the dispatch's limit bounds the characters.
    if (uint64_t(characters) * OC::kGroupSize > OC::kMaxElements || !UploadCharacters()) return false;

    auto& g = m_generated;
    g[kPositions] = OC::Borrow(vertices, 16);
    g[kVertexUVs] = OC::Borrow(vertices, 8);
    g[kCorners] = OC::Borrow(3 * triangles, 4);
    g[kPolygons] = OC::Borrow(triangles, 8);
    g[kCornerUVs] = OC::Borrow(3 * triangles, 8);
    // A text may have no extruded triangles. Asking for at least one keeps the capacity above
    // zero, so this buffer and the front one are still there to bind and an empty list isn't
    // mistaken for a failed borrow in the check below.
    g[kFrontCorners] = OC::Borrow(3 * RoundedCapacity(std::max(l.m_frontTriangleCount, 1u)), 4);
    g[kExtrudedCorners] = OC::Borrow(3 * RoundedCapacity(std::max(l.m_extrudedTriangleCount, 1u)), 4);
    g[kLineIndices] = OC::Borrow(2 * edges, 4);
    g[kVertexTriangleLists] = OC::Borrow(vertices, 8);
    g[kVertexTriangles] = OC::Borrow(3 * triangles, 4);
    g[kWingedEdges] = OC::Borrow(edges, 16);
    // The three exempt slots are filled later or may rightly stay null. If another slot is
    // missing, the release also clears m_hasGeometry, so static text tries again on its next
    // render instead of staying without a mesh.
    for (int32_t i = 0; i < kGeneratedBufferCount; ++i)
        if (i != kVertexNormals && i != kCornerNormals && i != kPreviousPositions && !g[i]) {
            ReleaseGeometryBuffers();
            return false;
        }
    // The buffers hold more elements than the text uses. Zeroing makes each triangle that no pass
    // writes have all its corners on vertex 0, so it covers no area.
    g[kPositions]->ClearUnorderedAccessView(0);
    g[kCorners]->ClearUnorderedAccessView(0);
    g[kPolygons]->ClearUnorderedAccessView(0);

    OC::Bind(generator, "CHARACTERBUFFER", m_characterBuffer);
    for (size_t i = 0; i < m_fontBuffers.size(); ++i) OC::Bind(generator, kFontSemantics[i], m_fontBuffers[i]);
    OC::BindFloat(generator, "SIZESCALE", m_sizeScale);
    OC::BindFloat(generator, "EXTRUDEAMOUNT", m_extrudeAmount.GetValue());
    OC::BindFloat(generator, "BEVELAMOUNT", m_bevelAmount.GetValue());
    // The node's mode counts from 1 and the shader's from 0, so mode 1 is sent as 0. DrawInstance
    // makes the same shift.
    OC::BindFloat(generator, "WRITEONOFFMODE", float(m_writeOnOffMode - 1));
    OC::BindUInt(generator, "NUMCHARACTERS", characters);

    // Effectors: the characters' clone records, moved; the glyphs then
    // follow them, and last generation's records give the previous
    // positions.
    D3D11::StructuredBuffer* clones = RunEffectors(context, generator, characters);
    const char* technique = clones ? "GenerateGeometryCloneEffectors" : "GenerateGeometry";
    // Previous positions need two generations of clone records. In the first generation with
    // effectors the slot stays null, and Draw passes that null on.
    if (clones && m_previousCloneBuffer) g[kPreviousPositions] = OC::Borrow(vertices, 16);
    OC::Bind(generator, "CLONEBUFFER", clones);
    OC::Bind(generator, "PREVIOUSCLONEBUFFER", clones ? m_previousCloneBuffer : nullptr);
    OC::Bind(generator, "RWPREVIOUSPOSITIONBUFFER", g[kPreviousPositions]);
    OC::BindUInt(generator, "NUMCHARACTERS", characters);

    OC::Bind(generator, "RWPOSITIONBUFFER", g[kPositions]);
    OC::Bind(generator, "RWUVBUFFER", g[kVertexUVs]);
    OC::Bind(generator, "RWVERTEXPOLYGONBUFFER", g[kVertexTriangleLists]);
    OC::Bind(generator, "RWVERTEXPOLYGONINDEXBUFFER", g[kVertexTriangles]);
    // One group of 64 threads a character.
    OC::Run(generator, technique, characters * OC::kGroupSize, context);
    OC::Bind(generator, "CLONEBUFFER", nullptr);
    OC::Bind(generator, "PREVIOUSCLONEBUFFER", nullptr);
    OC::Bind(generator, "RWPREVIOUSPOSITIONBUFFER", nullptr);
    // This generation's records are the next one's previous records.
    OC::GiveBack(m_previousCloneBuffer);
    // When no effector is active, clones is null and the history ends here, so effectors that
    // start again later don't pair with outdated records.
    m_previousCloneBuffer = clones;

    OC::Bind(generator, "POSITIONBUFFER", g[kPositions]);
    OC::Bind(generator, "UVBUFFER", g[kVertexUVs]);
    // RWUVBUFFER changes its target between the passes: the first wrote UVs per vertex, which this
    // pass reads through UVBUFFER while it writes UVs per corner.
    OC::Bind(generator, "RWUVBUFFER", g[kCornerUVs]);
    OC::Bind(generator, "RWINDEXBUFFER", g[kCorners]);
    OC::Bind(generator, "RWPOLYGONOFFSETCOUNTBUFFER", g[kPolygons]);
    OC::Bind(generator, "RWFRONTINDEXBUFFER", g[kFrontCorners]);
    OC::Bind(generator, "RWEXTRUDEDINDEXBUFFER", g[kExtrudedCorners]);
    OC::Bind(generator, "RWLINEINDEXBUFFER", g[kLineIndices]);
    OC::Bind(generator, "RWWINGEDEDGEBUFFER", g[kWingedEdges]);
    OC::Run(generator, "GenerateGeometryIndices", characters * OC::kGroupSize, context);
    OC::Bind(generator, "POSITIONBUFFER", nullptr);
    OC::Bind(generator, "UVBUFFER", nullptr);

    // Both normal helpers read these members and return null while they are 0, so they have to be
    // set before the calls below.
    m_vertexCount = l.m_vertexCount;
    m_triangleCount = l.m_triangleCount;
    g[kVertexNormals] = GenerateNormals(context, g[kPositions]);
    g[kCornerNormals] = GenerateIndexedNormals(context, g[kPositions]);
    SetUpGeometries();
    return true;
}

// Computes one normal per vertex in two passes: the first runs over the triangles and writes sums,
// the second runs over the vertices and turns the sums into normals. It takes the positions as an
// argument so that ApplyDeformers can reuse it on deformed copies. The caller owns the returned
// buffer; null means that an input, a technique or a borrow was missing.
D3D11::StructuredBuffer* TextNode::GenerateNormals(RenderContext* context, D3D11::StructuredBuffer* positions)
{
    BaseShader* generator = GeneratorShader();
    if (!positions || !m_generated[kCorners] || m_vertexCount == 0 ||
        !OC::HasTechnique(generator, "GenerateNormalsPass0") || !OC::HasTechnique(generator, "GenerateNormalsPass1"))
        return nullptr;
    const uint32_t capacity = positions->GetElementCount();
    D3D11::StructuredBuffer* sums = OC::Borrow(capacity, 16);
    if (!sums) return nullptr;
    // Borrowed memory may hold old values, and the sums have to start from zero.
    sums->ClearUnorderedAccessView(0);
    D3D11::StructuredBuffer* normals = OC::Borrow(capacity, 16);
    if (normals) {
        OC::Bind(generator, "POSITIONBUFFER", positions);
        OC::Bind(generator, "INDEXBUFFER", m_generated[kCorners]);
        OC::BindUInt(generator, "NUMTRIANGLES", m_triangleCount);
        OC::BindUInt(generator, "NUMVERTICES", m_vertexCount);
        OC::Bind(generator, "RWNORMALSUMBUFFER", sums);
        OC::Run(generator, "GenerateNormalsPass0", m_triangleCount, context);
        // The sums change from output to input here, so the write binding must go before the read
        // binding is made.
        OC::Bind(generator, "RWNORMALSUMBUFFER", nullptr);
        OC::Bind(generator, "NORMALSUMBUFFER", sums);
        OC::Bind(generator, "RWNORMALBUFFER", normals);
        OC::Run(generator, "GenerateNormalsPass1", m_vertexCount, context);
        OC::Bind(generator, "NORMALSUMBUFFER", nullptr);
        OC::Bind(generator, "POSITIONBUFFER", nullptr);
    }
    OC::GiveBack(sums);
    return normals;
}

// Computes one normal per triangle corner, averaging the faces around the corner's vertex within
// the smoothing angle. It runs once per corner, so 100 triangles take 300 elements. The
// vertex-to-triangle lists come from the generator and stay valid for deformed positions, since
// deforming moves vertices without changing the triangles. The caller owns the returned buffer.
D3D11::StructuredBuffer* TextNode::GenerateIndexedNormals(RenderContext* context, D3D11::StructuredBuffer* positions)
{
    if (!m_deformShader) m_deformShader = AcquireObjectEffect(ObjectEffect::kDeform);
    const auto& g = m_generated;
    if (!m_deformShader || !positions || !g[kCorners] || !g[kVertexTriangleLists] || !g[kVertexTriangles] ||
        m_triangleCount == 0 || !OC::HasTechnique(m_deformShader, "GenerateIndexedNormals2"))
        return nullptr;
    const uint32_t corners = 3 * m_triangleCount;
    D3D11::StructuredBuffer* normals = OC::Borrow(g[kCorners]->GetElementCount(), 16);
    if (!normals) return nullptr;
    OC::Bind(m_deformShader, "VERTEXBUFFER", positions);
    OC::Bind(m_deformShader, "REMAPINDEXBUFFER", g[kCorners]);
    OC::Bind(m_deformShader, "VERTEXPOLYGONLISTBUFFER", g[kVertexTriangleLists]);
    OC::Bind(m_deformShader, "VERTEXPOLYGONINDEXBUFFER", g[kVertexTriangles]);
    OC::BindUInt(m_deformShader, "POINTCOUNT", corners);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", normals);
    OC::BindFloat(m_deformShader, "SMOOTHINGTHRESHOLD",
                  Primitive3DNode::SmoothingThreshold(m_normalSmoothingAngle.GetValue()));
    OC::Run(m_deformShader, "GenerateIndexedNormals2", corners, context);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", nullptr);
    return normals;
}

// Points the four geometries at this generation's buffers. The objects are made once and reused,
// but the pointers have to be renewed after each generation. They are borrowed views: m_generated
// keeps the ownership.
void TextNode::SetUpGeometries()
{
    for (BaseGeometry*& geometry : m_geometries)
        if (!geometry) geometry = new BaseGeometry();
    const auto& g = m_generated;
    const TextLayout& l = m_layout;
    float lo[3] = {m_bounds[0], m_bounds[1], m_bounds[2]}, hi[3] = {m_bounds[3], m_bounds[4], m_bounds[5]};
    const uint32_t triangles[3] = {l.m_triangleCount, l.m_frontTriangleCount, l.m_extrudedTriangleCount};
    D3D11::StructuredBuffer* lists[3] = {nullptr, g[kFrontCorners], g[kExtrudedCorners]};
    // The index also selects from triangles and lists, so the enum values of the whole, front and
    // extruded geometry must stay 0, 1 and 2.
    for (int32_t i = kAllGeometry; i <= kExtrudedGeometry; ++i) {
        BaseGeometry& geometry = *m_geometries[i];
        geometry.SetBounds(lo, hi);
        geometry.m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        geometry.m_positions = g[kPositions];
        geometry.m_normals = g[kVertexNormals];
        geometry.m_uvs = nullptr;
        // The uber shader reaches every drawn corner's vertex through the
        // corner list and the corner index buffer; normals and UVs are the
        // corners' own.
        geometry.m_indices = g[kCorners];
        geometry.m_indexCount = 3 * l.m_triangleCount;
        geometry.m_vertexCount = l.m_vertexCount;
        geometry.m_primitiveCount = triangles[i];
        geometry.m_cornerList = lists[i];
        geometry.m_cornerPoints = g[kCorners];
        geometry.m_cornerNormals = g[kCornerNormals];
        geometry.m_cornerUVs = g[kCornerUVs];
        // The whole mesh has no corner list and so gets a corner count of 0. Draw's surface path
        // skips such a geometry; this one serves the instance passes, which use its index and
        // primitive counts.
        geometry.m_cornerCount = lists[i] ? 3 * triangles[i] : 0;
    }
    BaseGeometry& lines = *m_geometries[kLineGeometry];
    lines.SetBounds(lo, hi);
    lines.m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    lines.m_positions = g[kPositions];
    lines.m_normals = g[kVertexNormals];
    lines.m_indices = g[kLineIndices];
    lines.m_indexCount = 2 * l.m_edgeCount;
    lines.m_vertexCount = l.m_vertexCount;
    lines.m_primitiveCount = l.m_edgeCount;
}

// ---- deformation

bool TextNode::ApplyDeformers(RenderContext* context, RenderManager* manager)
{
    // Returns false when there is no mesh, no child, no deform effect or no deformer to run, and
    // Draw then uses the generated buffers. On true, the context's deform state holds this frame's
    // deformed buffers.
    const auto& buffers = m_generated;
    if (!buffers[kPositions] || GetNumChildren() == 0) return false;
    if (!m_deformShader) m_deformShader = AcquireObjectEffect(ObjectEffect::kDeform);
    if (!m_deformShader) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    context->m_world = m_worldMatrix;

    // The deformers evaluate their own animation first; spline deformers
    // on this node's time.
    if (!Primitive3DNode::EvaluateDeformerChildren(this, context)) return false;

    g.m_deformed = 1;
    // The deformers work on copies. The generated mesh has to stay as it was, because static text
    // deforms it afresh each frame and the instance passes draw it undeformed.
    g.m_objectPositionBuffer = Primitive3DNode::BorrowCopy(buffers[kPositions]);
    g.m_vertexNormalBuffer = Primitive3DNode::BorrowCopy(buffers[kVertexNormals]);

    DeformerBuffers shared;
    shared.m_uvs = buffers[kVertexUVs];
    Primitive3DNode::RunDeformerChildren(this, context, manager, shared,
                                         [&] { return GenerateNormals(context, g.m_objectPositionBuffer); });
    // Corner normals depend on the final positions, so they are made once, after the last deformer
    // has run.
    g.m_normalBuffer = GenerateIndexedNormals(context, g.m_objectPositionBuffer);
    g.m_uvBuffers[0] = buffers[kCornerUVs];

    // Last frame's positions, unless the mesh has another size since.
    D3D11::StructuredBuffer* previous = m_previousDeformedPositions;
    HandOver(context, manager);
    const bool matches = previous && g.m_objectPositionBuffer &&
                         previous->GetElementCount() == g.m_objectPositionBuffer->GetElementCount();
    g.m_previousPositionBuffer = matches ? previous : nullptr;
    return true;
}

// Passes the frame's borrowed deform buffers to the cleanup job, because the queued draws still
// read them after this node has finished. The usage count keeps a job that is already in use from
// being added to the manager again.
void TextNode::HandOver(RenderContext* context, RenderManager* manager)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!m_cleanupJob) m_cleanupJob = new ObjectDeformerCleanupJob();
    if (m_cleanupJob->GetUsageCount() == 0 && manager) manager->AddPostRenderOperation(m_cleanupJob);
    // Positions are kept as next frame's history when motion blur or a second colour target is on,
    // or when a history already exists; otherwise they are simply handed over for return.
    if (g.m_objectPositionBuffer) {
        if (m_previousDeformedPositions || (manager && (manager->m_motionBlur || manager->m_secondColourTarget)))
            m_cleanupJob->AddPrevious(&m_previousDeformedPositions, g.m_objectPositionBuffer);
        else
            m_cleanupJob->AddBuffer(g.m_objectPositionBuffer);
    }
    if (g.m_vertexNormalBuffer) m_cleanupJob->AddBuffer(g.m_vertexNormalBuffer);
    if (g.m_normalBuffer) m_cleanupJob->AddBuffer(g.m_normalBuffer);
}

// ---- drawing

void TextNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    if (!context || !m_hasGeometry) return;
    m_boxDrawer.Draw(context, m_boxDrawer.m_boxLines, Primitive3DNode::BoxMatrix(m_bounds, m_worldMatrix),
                     Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
    if (m_fitToBox == 0) return;
    // The fitting box has no depth, so both z values are 0. It is drawn in addition to the bounds
    // of the laid-out glyphs, which may differ from it.
    const float box[6] = {m_boxX0.GetValue(), m_boxY0.GetValue(), 0.0f, m_boxX1.GetValue(), m_boxY1.GetValue(), 0.0f};
    m_boxDrawer.Draw(context, m_boxDrawer.m_boxLines, Primitive3DNode::BoxMatrix(box, m_worldMatrix),
                     Core::Colour(0.7f, 0.8f, 1.0f, 0.8f));
}

void TextNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // The text is gathered for the current time before it is laid out, since the layout works on
    // what this leaves in the node.
    GatherText(context->m_time);
    if (!GenerateTextGeometry(context) || !manager || !m_generated[kPositions] || !m_font) return;
    if (!m_drawShader && !m_defaultUberShader) return;

    const bool deformed = ApplyDeformers(context, manager);
    // The deformers ran with this context, so the world matrix is set again before the draws use
    // it.
    context->m_world = m_worldMatrix;
    Draw(context, manager, deformed);
    // The state is shared by the objects drawn with this context. Without the reset, the next one
    // could pick up this text's buffers.
    context->m_objectDeformContext.Reset();
    context->m_objectIndex += 1;
}

// Completes the deform state and adds up to three render elements. It expects a generated mesh,
// since it uses all the geometries without a null test. What ApplyDeformers filled in is kept, and
// the gaps are closed with the generated buffers.
void TextNode::Draw(RenderContext* context, RenderManager* manager, bool deformed)
{
    Shader* shader = m_drawShader ? m_drawShader.Get() : m_defaultUberShader;
    ObjectGeometryState& g = context->m_objectDeformContext;
    const auto& b = m_generated;
    if (!deformed) {
        g.Reset();
        g.m_objectPositionBuffer = b[kPositions];
        g.m_previousPositionBuffer = b[kPreviousPositions];
    }
    g.m_indexBuffer = b[kCorners];
    if (!g.m_normalBuffer) g.m_normalBuffer = b[kCornerNormals];
    if (!g.m_vertexNormalBuffer) g.m_vertexNormalBuffer = b[kVertexNormals];
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = b[kCornerUVs];
    if (!g.m_vertexUVBuffer) g.m_vertexUVBuffer = b[kVertexUVs];
    // The draws read the (deformed) positions and normals this frame.
    for (BaseGeometry* geometry : m_geometries) {
        geometry->m_positions = g.m_objectPositionBuffer;
        geometry->m_normals = g.m_vertexNormalBuffer;
        // The line geometry is indexed by vertex and has no corner data, so it takes only the
        // vertex normals.
        if (geometry != m_geometries[kLineGeometry]) geometry->m_cornerNormals = g.m_normalBuffer;
    }

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // A hidden surface turns drawing off but isn't skipped, so its elements are still added with
    // that state and the lines below can turn drawing on again for themselves.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    const float time = context->m_time;
    auto addSurface = [&](const TessarineResource::MaterialParameters& material, BaseGeometry* geometry) {
        MaterialShadingState state;
        state.Reset();
        MaterialNode::FillShadingState(material, state, context);
        // The node's alpha scales the material's own: 0.5 with a node alpha of 0.8 gives 0.4. The
        // change is made on a local copy of the state, so the material keeps its value.
        state.m_colour[3] *= m_alpha.GetValue();
        context->m_materialState = state;
        const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(material);
        if (!geometry || geometry->m_cornerCount == 0) return;
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, geometry, shader)) {
            settings.ApplyTo(*element, this);
        }
    };
    const TessarineResource::MaterialParameters* linked =
        Primitive3DNode::FindLinkedMaterial(m_material, time, context);
    const TessarineResource::MaterialParameters& front = linked ? *linked : m_ownMaterial;
    addSurface(front, m_geometries[kFrontGeometry]);
    // An extrusion at or below the limit draws no sides. Where no extruded material is linked, the
    // sides take the front's material, which may itself be a linked one.
    if (m_extrudeAmount.GetValue() > kMinimumExtrusion) {
        const TessarineResource::MaterialParameters* extruded =
            Primitive3DNode::FindLinkedMaterial(m_extrudedMaterial, time, context);
        addSurface(extruded ? *extruded : front, m_geometries[kExtrudedGeometry]);
    }

    const TessarineResource::LineMaterial& lines = m_lineMaterial;
    BaseGeometry* lineGeometry = m_geometries[kLineGeometry];
    if (lines.m_visible.GetValue() > 0.001f && lineGeometry && lineGeometry->m_indexCount > 0) {
        // The lines show even where the surface is hidden.
        context->m_drawEnabled = 1;
        context->m_materialState.SetLineMaterial(lines);
        g.SetLineMaterial(lines);
        // The edge records accompany the line element so that its shader can look up the two
        // triangles beside each edge.
        g.m_wingedEdgeBuffer = b[kWingedEdges];
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, lineGeometry, shader)) {
            element->m_node = this;
            element->m_blended = true;
            element->m_oit = false;
            element->m_lit = false;
            element->m_frustumCull = false;
            element->m_techniqueName = lines.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
        }
    }
    context->m_drawEnabled = savedDrawEnabled;
}

// ---- recorded instances

const char* TextNode::InstanceTechnique(int32_t passType)
{
    // Maps an instance pass to its technique. A pass type not listed gives null, which makes
    // DrawInstance return false without drawing.
    switch (passType) {
    case 0:
    case 1: return "RenderVoxels";
    case 3: return "RenderVoxelsShadow";
    case -5: return "RenderVoxelsGBuffer";
    case -15: return "CaptureTriangles";
    default: return nullptr;
    }
}

void TextNode::RenderInstance(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* manager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    if (context) RenderInstancePass(context, manager, context->m_instancePassType);
}

// Draws the undeformed mesh for one instance pass. The deform state, draw settings and material
// state are saved first and put back at the end, so a pass may run in the middle of other drawing.
// The world matrix isn't put back.
void TextNode::RenderInstancePass(RenderContext* context, Scenegraph::BaseRenderManager* baseManager, int32_t passType)
{
    // The mesh of this frame; the geometries outlive its buffers, which go
    // back to the cache with the frame.
    BaseGeometry* mesh = m_geometries[kAllGeometry];
    if (!m_enabled || !context || !mesh || !m_generated[kPositions] || !m_generated[kCorners] || m_triangleCount == 0)
        return;
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (g.m_objectPositionBuffer)
        TESS_LOG(2, "TextNode", "renderContext->m_objectDeformContext.m_objectPositionBuffer == 0") << "";
    auto* manager = static_cast<RenderManager*>(baseManager ? baseManager : context->m_renderManager);
    const ObjectGeometryState savedBlock = g;
    const Scenegraph::ObjectDrawSettings savedSettings = context->m_drawSettings;
    const MaterialShadingState savedMaterial = context->m_materialState;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const TessarineResource::MaterialParameters* linked =
        Primitive3DNode::FindLinkedMaterial(m_material, context->m_time, context);
    const TessarineResource::MaterialParameters& material = linked ? *linked : m_ownMaterial;
    MaterialShadingState state;
    state.Reset();
    MaterialNode::FillShadingState(material, state, context);
    context->m_materialState = state;
    // The write-on and write-off limits travel as the grow times.
    const float writeOn = m_writeOnTime.GetValue();
    context->m_drawSettings.m_growTime = writeOn;
    context->m_drawSettings.m_growBackTime =
        m_writeOffFunction == 1 ? writeOn - m_writeOffOnOffset.GetValue() : m_writeOffTime.GetValue();
    // The undeformed mesh: the geometries may still name this frame's
    // deformed copies.
    g.Reset();
    mesh->SetInto(g);
    g.m_objectPositionBuffer = m_generated[kPositions];
    // This path supplies normals per vertex where Draw supplies them per corner, and the flag
    // tells the shader which kind it has.
    g.m_normalBuffer = m_generated[kVertexNormals];
    g.m_hasVertexNormals = g.m_normalBuffer != nullptr;

    // The offset moves on only when something was drawn, so the next object's triangles follow
    // directly: 1000 with a mesh of 200 triangles becomes 1200.
    if (DrawInstance(context, manager, passType, material)) context->m_sceneTriangleIndexOffset += mesh->m_primitiveCount;

    g = savedBlock;
    context->m_drawSettings = savedSettings;
    context->m_materialState = savedMaterial;
}

// Returns true only if the mesh was drawn or dispatched, which the caller relies on to advance the
// triangle offset. A pass without a technique, a missing permutation or a missing manager all end
// in false.
bool TextNode::DrawInstance(RenderContext* context, RenderManager* manager, int32_t passType,
                            const TessarineResource::MaterialParameters& material)
{
    const char* name = InstanceTechnique(passType);
    Shader* uber = m_drawShader ? m_drawShader.Get() : m_defaultUberShader;
    if (!name || !uber || !manager) return false;
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(material);
    const MaterialShadingState& state = context->m_materialState;
    const bool lit = settings.m_lit && context->m_lights.GetCount() > 0 && manager->m_forwardLighting;
    ShaderPermutation* permutation = uber->GetPermutationForDraw(
        context, manager, false, false, lit, state.HasTexture(MaterialShadingState::kNormalMap) ? 1 : 0,
        settings.m_alphaMode, 0, 0, false, false, false, state.HasTexture(MaterialShadingState::kDisplacementTexture),
        false, false);
    BaseShader* effect = permutation ? permutation->m_shader.Get() : nullptr;
    if (!effect) return false;

    const BaseGeometry& mesh = *m_geometries[kAllGeometry];
    OC::Bind(effect, "INDEXBUFFER", m_generated[kCorners]);
    OC::BindUInt(effect, "NUMTRIANGLES", mesh.m_primitiveCount);
    // In contrast to GenerateNormals, the vertex count sent here is the number of corners, three
    // per triangle.
    OC::BindUInt(effect, "NUMVERTICES", mesh.m_indexCount);
    OC::BindFloat(effect, "WRITEONOFFMODE", float(m_writeOnOffMode - 1));
    OC::BindFloat(effect, "EXTRUDEAMOUNT", m_extrudeAmount.GetValue());
    OC::BindFloat(effect, "BEVELAMOUNT", m_bevelAmount.GetValue());
    if (D3D11::ShaderParam* colour = effect->GetVariableBySemantic("EXTRUDEDMATERIALCOLOUR"))
        colour->SetFloat4(m_extrudedColour);
    D3D11::ShaderTechnique* technique = effect->GetTechnique(name);
    if (!technique) return false;
    // The G-buffer and the captured triangles name the material's record.
    if (passType == -5 || passType == -15)
        context->m_drawSettings.m_materialIndex = manager->FindOrAddDrawCallBatch(DrawCallBatch(state));

    // Capturing is a compute dispatch with one element per triangle, so it leaves before the draw
    // states and the pass loop.
    if (passType == -15) {
        // Nowhere to capture to: nothing is dispatched.
        if (!context->m_sceneTriangles) return false;
        return OC::Run(effect, name, mesh.m_primitiveCount, context);
    }
    manager->BindDrawStates(effect, *context);
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    if (!effect->SetTechnique(technique)) return false;
    const uint32_t passes = effect->Begin();
    // Should a pass fail to begin, the loop stops, but End still runs so that Begin is always
    // matched.
    for (uint32_t i = 0; i < passes; ++i) {
        if (!effect->BeginPass(i)) break;
        mesh.Draw(effect);
        effect->EndPass();
    }
    effect->End();
    return true;
}

// Copies the node-space box of the last generation, minimum first. Neither deformers nor effectors
// are reflected in it.
void TextNode::GetShapeBounds(float bounds[6]) const { std::copy(m_bounds, m_bounds + 6, bounds); }

} // namespace Tessarine::Fwd
