// The text node's generator passes on a device, with DejaVu Sans: every
// buffer they write (positions, UVs, corners, polygons, the front,
// extruded and line lists, the winged edges, the vertex triangle lists and
// both kinds of normals) against the same mesh made on the CPU from the
// same layout; the rounded capacities; a replaced generator effect without
// the passes leaves nothing to draw; effectors move whole characters
// through their clone records.
#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "TextTestSupport.h"
#include "core/system/Font.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderManager.h"
#include "fwd/geometry/TextGeometry.h"
#include "fwd/geometry/TextNode.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace TessTest;
using Tessarine::Fwd::TextCharacter;
using Tessarine::Fwd::TextMesh;
using Tessarine::Fwd::TextNode;

namespace {

// Each test gets a node from MakeNode, runs GenerateTextGeometry on the device context and copies
// the resulting buffers back to the CPU through Read. The expected values come from
// GenerateTextMesh, run on the node's own layout and font data, so a difference points at the
// passes and not at the layout. The nodes are given the address of m_font, which the fixture owns;
// they are locals of the test bodies and so are gone before it. The effector tests also rely on
// LiftingEffector, which edits the clone records between their making and their use.
class TextNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        ASSERT_TRUE(LoadDejaVuSans(m_font));
    }

    // The size scale of 0.1 and the smoothing angle of 60 degrees are repeated as literals in the
    // tests' CPU calls and expected positions. Change them here and there together, or the two
    // meshes no longer describe the same text.
    std::unique_ptr<TextNode> MakeNode(const std::u16string& text, float extrude, float bevel)
    {
        auto node = std::make_unique<TextNode>();
        node->m_sizeScale = 0.1f;
        node->m_extrudeAmount.SetValue(extrude);
        node->m_bevelAmount.SetValue(bevel);
        node->m_normalSmoothingAngle.SetValue(60.0f);
        node->SetFont(&m_font, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, text);
        return node;
    }

    // The count is in values of T, not in buffer elements: four floats a vertex for positions, for
    // example. A null buffer gives an empty vector, while a lock that yields no data leaves zeros.
    template <class T> static std::vector<T> Read(D3D11::StructuredBuffer* b, size_t count)
    {
        std::vector<T> out(count);
        if (!b) return {};
        const void* data = b->LockDebugBuffer();
        // Buffers are made at rounded capacities, so they usually hold more than is asked for; the
        // smaller of the two byte sizes bounds the copy on both sides.
        if (data) std::memcpy(out.data(), data, std::min(count * sizeof(T), size_t(b->GetElementCount()) * b->GetElementSize()));
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }

    Tessarine::Core::Font m_font;
};

TEST_F(TextNodeGpuTest, TheGeneratorPassesMakeTheMeshTheCpuMakes)
{
    // Six characters go in, but the space and the line feed make no laid out character, which
    // leaves H, g, o and 1: the four expected below. The second line and the bevel bring more of
    // the layout and the side faces into the comparison.
    auto node = MakeNode(u"Hg o\n1", 0.5f, 0.2f);
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    const Fwd::TextLayout& layout = node->GetLayout();
    ASSERT_EQ(layout.m_characters.size(), 4u);
    ASSERT_NE(node->GetBuffer(TextNode::kPositions), nullptr);

    TextMesh cpu;
    // The scale, extrusion and bevel must equal what MakeNode gave the node. The normals are a
    // second step because they are worked out from the finished mesh.
    Fwd::GenerateTextMesh(node->GetFontData(), layout, 0.1f, 0.5f, 0.2f, cpu);
    Fwd::GenerateTextNormals(cpu, 60.0f);
    const uint32_t V = cpu.GetVertexCount(), T = cpu.GetTriangleCount();
    const uint32_t E = uint32_t(cpu.m_wingedEdges.size());

    const auto positions = Read<float>(node->GetBuffer(TextNode::kPositions), 4 * V);
    const auto uvs = Read<float>(node->GetBuffer(TextNode::kVertexUVs), 2 * V);
    const auto normals = Read<float>(node->GetBuffer(TextNode::kVertexNormals), 4 * V);
    // Fatal assertions stop at the first differing word; one wrong offset would otherwise report
    // thousands.
    for (uint32_t i = 0; i < 4 * V; ++i) {
        ASSERT_NEAR(positions[i], cpu.m_positions[i], 1e-5f) << "position word " << i;
        ASSERT_NEAR(normals[i], cpu.m_vertexNormals[i], 1e-4f) << "vertex normal word " << i;
    }
    for (uint32_t i = 0; i < 2 * V; ++i) ASSERT_NEAR(uvs[i], cpu.m_uvs[i], 1e-5f) << "uv word " << i;

    // Integer records are the same, word for word.
    struct Words {
        TextNode::GeneratedBuffer buffer;
        // Points into the CPU mesh or the local vectors below, which must therefore outlive the
        // table.
        const std::vector<uint32_t>* expected;
    };
    std::vector<uint32_t> edgeWords, lists = cpu.m_vertexTriangleLists;
    // Flattens each edge to four words in the order low vertex, high vertex, first, second, so
    // that it can be compared with the raw buffer like the other lists.
    for (const Fwd::WingedEdge& e : cpu.m_wingedEdges) edgeWords.insert(edgeWords.end(), {e.m_lo, e.m_hi, e.m_first, e.m_second});
    for (const Words& w : {Words{TextNode::kCorners, &cpu.m_cornerRemap}, Words{TextNode::kPolygons, &cpu.m_polygons},
                           Words{TextNode::kFrontCorners, &cpu.m_frontCorners},
                           Words{TextNode::kExtrudedCorners, &cpu.m_extrudedCorners},
                           Words{TextNode::kLineIndices, &cpu.m_lineIndices}, Words{TextNode::kWingedEdges, &edgeWords},
                           Words{TextNode::kVertexTriangleLists, &lists},
                           Words{TextNode::kVertexTriangles, &cpu.m_vertexTriangles}}) {
        SCOPED_TRACE(int(w.buffer));
        // Comparing whole vectors also catches an absent buffer: Read then returns no words, which
        // differs from a list that has some.
        EXPECT_EQ(Read<uint32_t>(node->GetBuffer(w.buffer), w.expected->size()), *w.expected);
    }
    const auto cornerUVs = Read<float>(node->GetBuffer(TextNode::kCornerUVs), 6 * T);
    for (uint32_t i = 0; i < 6 * T; ++i) ASSERT_NEAR(cornerUVs[i], cpu.m_cornerUVs[i], 1e-5f) << "corner uv word " << i;

    // Corner normals: every corner within a few degrees of the reference
    // (the shared pass does not weight the faces it smooths over), the
    // front and back within a fraction of one.
    const auto corners = Read<float>(node->GetBuffer(TextNode::kCornerNormals), 12 * T);
    float worst = 1.0f;
    for (const std::vector<uint32_t>* list : {&cpu.m_frontCorners, &cpu.m_extrudedCorners})
        for (uint32_t c : *list) {
            // A triangle without area (where a bevel of 0 width would be)
            // has no normal of its own to compare.
            const float* p[3];
            // The lists hold corner numbers, so c / 3 is the triangle: corner 7 lies in triangle
            // 2, whose corners are 6, 7 and 8. The remap turns each corner into its vertex, and a
            // vertex takes four floats.
            for (uint32_t k = 0; k < 3; ++k) p[k] = &cpu.m_positions[4 * size_t(cpu.m_cornerRemap[3 * (c / 3) + k])];
            const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            // The cross product's length is twice the triangle's area, so a sum near zero means
            // the triangle has collapsed and its direction is only rounding noise.
            if (std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]) < 1e-8f) continue;
            const float* g = &corners[4 * size_t(c)];
            const float* r = &cpu.m_cornerNormals[4 * size_t(c)];
            const float dot = g[0] * r[0] + g[1] * r[1] + g[2] * r[2];
            // The limits are cosines: for unit normals 0.995 allows about 5.7 degrees and 0.95
            // about 18. A reference normal with |z| above 0.99 marks a front or back face and gets
            // the tighter one.
            ASSERT_GT(dot, std::fabs(r[2]) > 0.99f ? 0.995f : 0.95f) << "corner " << c;
            worst = std::min(worst, dot);
        }
    EXPECT_GT(worst, 0.95f);
    EXPECT_EQ(E, layout.m_edgeCount);

    // The draw lists: the front, the extruded faces and the edges.
    const Fwd::BaseGeometry* front = node->GetGeometry(TextNode::kFrontGeometry);
    const Fwd::BaseGeometry* extruded = node->GetGeometry(TextNode::kExtrudedGeometry);
    const Fwd::BaseGeometry* lines = node->GetGeometry(TextNode::kLineGeometry);
    ASSERT_TRUE(front && extruded && lines);
    // The two face lists are drawn by corner, three a triangle, while the outline is drawn by
    // index, two an edge.
    EXPECT_EQ(front->m_cornerCount, 3 * layout.m_frontTriangleCount);
    EXPECT_EQ(extruded->m_cornerCount, 3 * layout.m_extrudedTriangleCount);
    EXPECT_EQ(lines->m_indexCount, 2 * E);
    EXPECT_EQ(lines->m_topology, Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
    // The front reaches exactly the extrusion amount in z; the bevel of 0.2 adds nothing to it.
    EXPECT_FLOAT_EQ(front->m_boundsMax[2], 0.5f);
}

TEST_F(TextNodeGpuTest, BuffersAreBorrowedAtRoundedCapacities)
{
    struct Case {
        uint32_t count, capacity;
    };
    // The cases sit on both sides of the step at 16384: an exact fit is not enlarged, one more
    // takes the next step, and zero stays zero.
    for (const Case& c : {Case{0, 0}, Case{1, 16384}, Case{16384, 16384}, Case{16385, 32768}})
        EXPECT_EQ(TextNode::RoundedCapacity(c.count), c.capacity) << c.count;
    auto node = MakeNode(u"Hello", 0.1f, 0.0f);
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    EXPECT_EQ(node->GetBuffer(TextNode::kPositions)->GetElementCount(),
              TextNode::RoundedCapacity(node->GetLayout().m_vertexCount));
    // The triangle count is rounded first and then tripled. One triangle gives 3 * 16384 = 49152
    // corners, where rounding its three corners would give only 16384.
    EXPECT_EQ(node->GetBuffer(TextNode::kCorners)->GetElementCount(),
              3 * TextNode::RoundedCapacity(node->GetLayout().m_triangleCount));
}

TEST_F(TextNodeGpuTest, AGeneratorWithoutThePassesLeavesNothingToDraw)
{
    auto node = MakeNode(u"Hello", 0.1f, 0.0f);
    Ref<Fwd::BaseShader> other = LoadTestEffect("fwd/noise-dump.fx");
    // The generation below still returns true with this effect, so its result tells that the text
    // was laid out, not that there is a mesh; callers have to look at the buffers for that.
    node->SetGeneratorShader(other.Get());
    // The layout is made; no buffer is.
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    EXPECT_EQ(node->GetLayout().m_characters.size(), 5u);
    // Walks the enum by number, which needs its values to run from 0 up to kGeneratedBufferCount
    // without gaps.
    for (int32_t b = 0; b < TextNode::kGeneratedBufferCount; ++b)
        EXPECT_EQ(node->GetBuffer(TextNode::GeneratedBuffer(b)), nullptr) << b;
    // The shared generator again: the mesh is made.
    node->SetGeneratorShader(nullptr);
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    EXPECT_NE(node->GetBuffer(TextNode::kPositions), nullptr);
}

// A test effector: it reads the records it is given, lifts every one by
// m_lift in y and scales the one numbered 1 by 2, writing them back
// through a copy.
class LiftingEffector : public Tessarine::Scenegraph::BaseMoEffectorNode {
public:
    // Works on the records as raw words, 46 to a record: word 17 is the y position and words 22 to
    // 24 are the scale. The clone buffer may have room for more records than are in use, so the
    // number to edit comes from the count buffer.
    void ApplyToClones(Fwd::RenderContext*, D3D11::StructuredBuffer* clones, D3D11::StructuredBuffer* count,
                       D3D11::DrawIndirectArgumentBuffer* arguments, const Tessarine::Core::Matrix44&) override
    {
        ++m_calls;
        m_hadArguments = arguments != nullptr;
        const std::vector<uint32_t> counted = Read(count, 1);
        m_count = counted.empty() ? 0 : counted[0];
        // The whole buffer is read, not just the counted records, because the copy back replaces
        // all of it and must keep the words after the last record.
        std::vector<uint32_t> words = Read(clones, size_t(clones->GetElementCount()) * 46);
        // Kept before the edits below, so the test sees the records as the node made them. Each
        // call replaces the previous set.
        m_records.assign(words.begin(), words.begin() + long(m_count) * 46);
        for (uint32_t k = 0; k < m_count; ++k) {
            float* record = reinterpret_cast<float*>(&words[46 * size_t(k)]);
            record[17] += m_lift;
            if (k == 1) record[22] = record[23] = record[24] = 2.0f;
        }
        // 184 bytes are the 46 words of a record. The element count matches the clone buffer's, so
        // the copy covers it exactly; the reference Make returns is this method's to release.
        D3D11::StructuredBuffer* edited = Fwd::ObjectCompute::Make(clones->GetElementCount(), 184, words.data());
        Fwd::ObjectCompute::Copy(clones, edited);
        edited->Release();
    }
    // Copies exactly the number of words asked for, so a caller must not ask for more than the
    // buffer holds. Without a buffer it returns zeros, not an empty vector.
    static std::vector<uint32_t> Read(D3D11::StructuredBuffer* b, size_t words)
    {
        std::vector<uint32_t> out(words);
        const void* data = b ? b->LockDebugBuffer() : nullptr;
        if (data) std::memcpy(out.data(), data, words * 4);
        if (b && b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }
    float m_lift = 1.0f;
    int m_calls = 0;
    bool m_hadArguments = false;
    uint32_t m_count = 0;
    std::vector<uint32_t> m_records;
};

TEST_F(TextNodeGpuTest, EffectorsMoveWholeCharactersThroughTheirCloneRecords)
{
    auto node = MakeNode(u"HoH", 0.5f, 0.0f);
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    TextMesh plain;
    // The undisturbed mesh, from which the moved positions are worked out below. It stays valid
    // over the later generations because the text and its layout do not change.
    Fwd::GenerateTextMesh(node->GetFontData(), node->GetLayout(), 0.1f, 0.5f, 0.0f, plain);

    // Linked but disabled: the plain pass, no clone records kept.
    LiftingEffector effector;
    effector.SetEndTime(100000);
    effector.m_enabled = false;
    node->m_effectors.AddLink(&effector);
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    EXPECT_EQ(effector.m_calls, 0);
    EXPECT_EQ(node->GetPreviousCloneBuffer(), nullptr);

    effector.m_enabled = true;
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    ASSERT_EQ(effector.m_calls, 1);
    EXPECT_TRUE(effector.m_hadArguments);
    const Fwd::TextLayout& layout = node->GetLayout();
    ASSERT_EQ(effector.m_count, 3u);
    // Each record as made: the character's origin in node space, unturned,
    // unit scale, white, numbered by the character.
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const uint32_t* w = &effector.m_records[46 * size_t(k)];
        // Reads a word's bits as a float; word 27 is an integer and is compared directly instead.
        auto f = [&](uint32_t i) { float v; std::memcpy(&v, &w[i], 4); return v; };
        const TextCharacter& c = layout.m_characters[k];
        // Layout coordinates are in 64ths, and the size scale of 0.1 takes them to node space: an
        // m_x of 640 becomes 1.0.
        EXPECT_FLOAT_EQ(f(16), c.m_x * 0.1f / 64.0f);
        EXPECT_FLOAT_EQ(f(17), c.m_y * 0.1f / 64.0f);
        for (uint32_t i : {18u, 19u, 20u, 21u, 33u, 34u, 35u}) EXPECT_EQ(f(i), 0.0f) << i;
        for (uint32_t i : {22u, 23u, 24u, 28u, 29u, 30u, 31u, 42u, 43u, 44u}) EXPECT_EQ(f(i), 1.0f) << i;
        EXPECT_EQ(w[27], k);
        EXPECT_FLOAT_EQ(f(36), f(16));
    }
    // The glyphs follow: lifted by 1, the second scaled about its origin.
    const auto positions = Read<float>(node->GetBuffer(TextNode::kPositions), 4 * plain.GetVertexCount());
    for (uint32_t k = 0; k < 3; ++k) {
        const TextCharacter& c = layout.m_characters[k];
        const Fwd::FontGlyphRange r = node->GetFontData().GetRange(c.m_glyphSlot);
        const float ox = c.m_x * 0.1f / 64.0f, oy = c.m_y * 0.1f / 64.0f, s = k == 1 ? 2.0f : 1.0f;
        for (uint32_t i = 0; i < r.m_vertexCount; ++i) {
            const size_t v = c.m_firstVertex + i;
            // Scaling is about the character's own origin: with ox = 2 and s = 2, a vertex at 2.5
            // goes to 3. In y the lift is added after scaling and so is not doubled; in z the
            // origin is 0, so the front at 0.5 goes to 1.
            ASSERT_NEAR(positions[4 * v], (plain.m_positions[4 * v] - ox) * s + ox, 1e-4f) << k << " " << i;
            ASSERT_NEAR(positions[4 * v + 1], (plain.m_positions[4 * v + 1] - oy) * s + oy + 1.0f, 1e-4f);
            ASSERT_NEAR(positions[4 * v + 2], plain.m_positions[4 * v + 2] * s, 1e-4f);
        }
    }
    EXPECT_NE(node->GetPreviousCloneBuffer(), nullptr);
    // Previous positions need the records of the generation before, and that one ran with the
    // effector disabled and kept none.
    EXPECT_EQ(node->GetBuffer(TextNode::kPreviousPositions), nullptr) << "no records before the first";

    // The next generation: last generation's records give the previous
    // positions.
    effector.m_lift = 2.0f;
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    const auto now = Read<float>(node->GetBuffer(TextNode::kPositions), 4 * plain.GetVertexCount());
    const auto before = Read<float>(node->GetBuffer(TextNode::kPreviousPositions), 4 * plain.GetVertexCount());
    ASSERT_FALSE(before.empty());
    // The first character is not scaled, so only the lift shows. The new height is 2 above the
    // plain one and not 3: records are made afresh each generation, and lifts do not add up.
    const size_t v = layout.m_characters[0].m_firstVertex;
    EXPECT_NEAR(now[4 * v + 1], plain.m_positions[4 * v + 1] + 2.0f, 1e-4f);
    EXPECT_NEAR(before[4 * v + 1], plain.m_positions[4 * v + 1] + 1.0f, 1e-4f);
    // The effector is declared after the node and is destroyed first, so the link has to go before
    // the test ends.
    node->m_effectors.ClearLinks();
}

TEST_F(TextNodeGpuTest, TheViewportOutlinesTheTextAndItsBox)
{
    auto node = MakeNode(u"Hi", 0.1f, 0.0f);
    node->DrawInViewport(m_context.get());
    EXPECT_EQ(node->GetBoxDrawer().GetDrawCount(), 0u) << "nothing laid out yet";
    ASSERT_TRUE(node->GenerateTextGeometry(m_context.get()));
    node->DrawInViewport(m_context.get());
    EXPECT_EQ(node->GetBoxDrawer().GetDrawCount(), 1u);
    node->m_fitToBox = 1;
    node->DrawInViewport(m_context.get());
    // The count runs on over the calls: one box from the draw before, and two from this one now
    // that fitting to the box is on.
    EXPECT_EQ(node->GetBoxDrawer().GetDrawCount(), 3u) << "the text's box and the text box";
}

} // namespace
