// GPU meshes: the level a selector picks, the stream element tables, the
// source-index, normal and sequential-index buffers, GPU subdivision levels
// from a subdivided polygon list, and what a dispatch and the draws hand
// their effect (read back from the GPU).
#include "GeometryTestSupport.h"

#include "fwd/objects/Mesh.h"
#include "fwd/objects/MeshGeometry.h"
#include "fwd/objects/SubdivisionLevel.h"

#include <cstring>
#include <memory>
#include <numeric>

using namespace TessTest;

namespace {

// Puts the same bytes into a buffer twice: Create uploads them to the GPU, and SetData attaches a
// heap copy for the CPU side. The buffer comes back with the reference it was created with, which
// the caller must give up; MakeBlock does so once the stream is set. A failed Create is reported
// with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function that returns a value.
template <class T>
D3D11::VertexBuffer* CpuVertexBuffer(const std::vector<T>& values)
{
    auto* buffer = new D3D11::VertexBuffer();
    EXPECT_TRUE(buffer->Create(uint32_t(values.size() * sizeof(T)), false, values.data()));
    auto* copy = new uint8_t[values.size() * sizeof(T)];
    std::memcpy(copy, values.data(), values.size() * sizeof(T));
    buffer->SetData(copy, true);
    return buffer;
}

// Views a byte readback as 32-bit words. The division rounds down, so trailing bytes that fill no
// word are dropped: 10 bytes give 2 words.
std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Holds one effect and one output buffer for all dispatches of a test. The effect writes what it
// was handed into Out, and the tests compare those words by position.
class GpuMeshGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Dispatches and draws receive only the effect and the context, while the tests read the
        // triangle count from m_manager; this ties the two together.
        m_context->m_renderManager = m_manager;
        m_shader = LoadTestEffect("fwd/mesh-values.fx");
        m_out.Reset(new D3D11::StructuredBuffer());
        // Out holds 128 words of 4 bytes. It is bound once here, so every dispatch of a test
        // writes to the same buffer and Dispatch has to clear it first.
        ASSERT_TRUE(m_out->Create(128, 4, false, true, nullptr));
        m_shader->GetVariableByName("Out")->SetUnorderedAccessView(m_out->GetUnorderedAccessView());
    }
    void TearDown() override
    {
        // The buffer and the effect go before the base fixture is torn down, the reverse of SetUp.
        m_out.Reset();
        m_shader.Reset();
        FwdGpuFixture::TearDown();
    }

    // A block of `triangles` triangles over `vertices` vertices: positions
    // (i, 0, 0), packed normals, source indices 100 + i, and the indices given
    // (by default corner i uses vertex i mod vertices).
    std::unique_ptr<Fwd::MeshGeometry> MakeBlock(uint32_t triangles, uint32_t vertices, uint32_t firstTriangle,
                                                 std::vector<uint32_t> indices = {})
    {
        auto block = std::make_unique<Fwd::MeshGeometry>();
        std::vector<float> positions;
        std::vector<uint32_t> normals, sources;
        for (uint32_t i = 0; i < vertices; ++i) {
            positions.insert(positions.end(), {float(i), 0, 0});
            // Bytes that differ from each other, so that the expanded normal shows which byte
            // feeds which component.
            normals.push_back(0x00FF8000u);
            sources.push_back(100 + i);
        }
        // With 2 triangles over 4 vertices the default corners are 0 1 2 3 0 1.
        if (indices.empty())
            for (uint32_t i = 0; i < 3 * triangles; ++i) indices.push_back(i % vertices);
        for (auto [type, buffer] : {std::pair<uint32_t, D3D11::VertexBuffer*>{0, CpuVertexBuffer(positions)},
                                    {1, CpuVertexBuffer(normals)}, {24, CpuVertexBuffer(sources)}}) {
            block->SetStream(buffer, type);
            // The block keeps using the stream after this, so only the reference from creation is
            // dropped.
            buffer->Release();
        }
        auto* index = new D3D11::IndexBuffer();
        EXPECT_TRUE(index->Create(uint32_t(indices.size() * 4), false, indices.data(), false));
        auto* copy = new uint8_t[indices.size() * 4];
        std::memcpy(copy, indices.data(), indices.size() * 4);
        index->SetData(copy);
        block->SetIndexBuffer(index);
        index->Release();
        // Streams, indices and counts are all in place before CreateGeometry. Each polygon is one
        // triangle unless a test changes m_numPolygons afterwards.
        block->m_numTriangles = triangles;
        block->m_numVertices = vertices;
        block->m_firstTriangle = firstTriangle;
        block->m_numPolygons = triangles;
        block->CreateGeometry();
        return block;
    }
    // Out after a dispatch of the block at the context's level.
    std::vector<uint32_t> Dispatch(Fwd::MeshGeometry& block)
    {
        // Zeroed first, so that a word the effect does not write reads 0 and not a value from an
        // earlier dispatch.
        const uint32_t zero[4] = {};
        Context()->ClearUnorderedAccessViewUint(m_out->GetUnorderedAccessView(), zero);
        EXPECT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique("Values")));
        block.Dispatch(m_shader, m_context.get());
        return Words(ReadBuffer(m_out->GetBuffer()));
    }

    Ref<Fwd::BaseShader> m_shader;
    Ref<D3D11::StructuredBuffer> m_out;
};

TEST_F(GpuMeshGpuTest, SelectorPicksTheLevel)
{
    Fwd::Mesh mesh(nullptr);
    EXPECT_EQ(mesh.GetDrawLevel(0), -1);
    {
        LogCapture log;
        mesh.Draw(m_shader, m_context.get());
        mesh.DrawIndirect(m_shader, m_context.get(), nullptr);
        // One record from Draw and one from DrawIndirect; the GetDrawLevel call came before the
        // capture began.
        EXPECT_EQ(CountMessage(log, "mesh has no levels"), 2u);
        EXPECT_TRUE(HasRecord(log, 2, "m_levels.size() > 0", "mesh has no levels"));
    }
    for (int i = 0; i < 3; ++i) mesh.AddLevel(new Fwd::SubdivisionLevel());
    // With three levels the selector loses its fraction and is held to 0..2. That is the indirect
    // level, and the draw level counts from the other end: 1.7 gives 1 and 2 - 1 = 1, while 5 is
    // held to 2 and gives indirect 2, draw 0. Negative selectors act like 0.
    struct Case {
        float selector;
        int32_t draw, indirect;
    } cases[] = {{0, 2, 0}, {5, 0, 2}, {1.7f, 1, 1}, {-3, 2, 0}, {0.99f, 2, 0}, {-0.5f, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(mesh.GetDrawLevel(c.selector), c.draw) << c.selector;
        EXPECT_EQ(mesh.GetIndirectDrawLevel(c.selector), c.indirect) << c.selector;
    }
}

TEST_F(GpuMeshGpuTest, StreamElementTables)
{
    // Formats are DXGI_FORMAT numbers. Types 8 and 10 have a format but no semantic, so the name
    // and index lookups each log once. Types 25 and 1000 fail all three lookups and fall back to
    // an empty name, index 0 and format 0.
    struct Case {
        uint32_t type;
        const char* name;
        uint32_t index;
        uint32_t format;
        int unknown; // records of the three lookups
    } cases[] = {
        {0, "POSITION", 0, 6, 0},   {1, "NORMAL", 0, 87, 0},    {3, "TEXCOORD", 0, 16, 0}, {4, "TEXCOORD", 4, 16, 0},
        {5, "TEXCOORD", 2, 41, 0},  {7, "TANGENT", 0, 28, 0},   {8, "", 0, 6, 2},          {10, "", 0, 28, 2},
        {11, "COLOR", 1, 12, 0},    {14, "TEXCOORD", 5, 2, 0},  {16, "TEXCOORD", 6, 6, 0}, {22, "TEXCOORD", 1, 28, 0},
        {23, "POSITION", 0, 6, 0},  {24, "TEXCOORD", 7, 42, 0}, {25, "", 0, 0, 3},         {1000, "", 0, 0, 3},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the records of earlier rows out of the count.
        LogCapture log;
        EXPECT_STREQ(Fwd::MeshGeometry::GetStreamSemanticName(c.type), c.name) << c.type;
        EXPECT_EQ(Fwd::MeshGeometry::GetStreamSemanticIndex(c.type), c.index) << c.type;
        EXPECT_EQ(Fwd::MeshGeometry::GetStreamFormat(c.type), c.format) << c.type;
        EXPECT_EQ(int(CountMessage(log, "unknown stream")), c.unknown) << c.type;
    }
    // Consecutive blocks get consecutive ids.
    Fwd::MeshGeometry a, b;
    EXPECT_EQ(b.GetUniqueId(), a.GetUniqueId() + 1);
}

TEST_F(GpuMeshGpuTest, SourceIndexNormalAndSequentialBuffers)
{
    std::vector<uint32_t> indices(30);
    // 7 and 12 share no factor, so the 30 corners reach all 12 vertices in a scattered order.
    for (uint32_t i = 0; i < 30; ++i) indices[i] = (i * 7) % 12;
    indices[4] = 99; // past the block's vertices
    std::unique_ptr<Fwd::MeshGeometry> block = MakeBlock(10, 12, 5, indices);
    {
        LogCapture log;
        block->CreateSourceIndexBuffers();
        EXPECT_TRUE(log.Contains("mesh indices out of range"));
    }
    ASSERT_NE(block->m_sequentialIndexBuffer, nullptr);
    std::vector<uint32_t> sequential(30);
    // The block's first triangle is 5, so its corners are numbered from 3 x 5 = 15 up to 44.
    std::iota(sequential.begin(), sequential.end(), 15u);
    EXPECT_EQ(Words(ReadBuffer(block->m_sequentialIndexBuffer->GetIndexBuffer())), sequential);
    std::vector<uint32_t> corners;
    // The out-of-range corner falls back to vertex 0, whose source index is 100; the other corners
    // take 100 plus their vertex.
    for (uint32_t i = 0; i < 30; ++i) corners.push_back(100 + (i == 4 ? 0 : indices[i]));
    EXPECT_EQ(Words(ReadBuffer(block->m_cornerSourceIndexBuffer->GetBuffer())), corners);
    EXPECT_EQ(Words(ReadBuffer(block->m_vertexSourceIndexBuffer->GetBuffer()))[11], 111u);

    std::vector<uint8_t> bytes = ReadBuffer(block->m_normalBuffer->GetBuffer());
    // Each packed normal is expanded to four floats, 16 bytes for each of the 12 vertices.
    ASSERT_EQ(bytes.size(), 12u * 16u);
    float normal[4];
    std::memcpy(normal, bytes.data(), 16);
    // A byte b becomes b / 255 x 2 - 1. In 0x00FF8000 x comes from 0xFF and gives 1, y from 0x80
    // gives 128 / 255 x 2 - 1 = 0.0039, and z from the lowest byte gives -1.
    EXPECT_EQ(normal[0], 1.0f);
    EXPECT_NEAR(normal[1], 0.004f, 0.0005f);
    EXPECT_EQ(normal[2], -1.0f);
    EXPECT_EQ(normal[3], 0.0f);

    // A second call says so and rebuilds.
    LogCapture log;
    block->CreateSourceIndexBuffers();
    EXPECT_TRUE(HasRecord(log, 2, "m_vertexSourceIndexBuffer == 0", "source index buffers made again"));
    EXPECT_NE(block->m_cornerSourceIndexBuffer, nullptr);
}

TEST_F(GpuMeshGpuTest, SubdivisionLevelsFanTheBlocksPolygons)
{
    std::unique_ptr<Fwd::MeshGeometry> block = MakeBlock(2, 4, 0);
    block->m_firstPolygon = 1;
    block->m_numPolygons = 1;
    // Two polygons subdivided once: the block's four are polygons 4 to 7.
    const std::vector<int32_t> sizes = {4, 4, 4, 4, 4, 3, 5, 4};
    std::vector<int32_t> vertices;
    // Every corner's vertex is its own position in the list, so the values read back below show
    // directly which corners were picked. The sizes add up to 32.
    for (int32_t size : sizes)
        for (int32_t k = 0; k < size; ++k) vertices.push_back(int32_t(vertices.size()));
    // Two lists that don't fit: seven polygons leave out polygon 7 of the block's range, and 20
    // corners are fewer than the 32 the sizes need. The level count of 1 below shows that neither
    // call left an entry.
    EXPECT_FALSE(block->AddSubdivisionLevel(vertices.data(), uint32_t(vertices.size()), sizes.data(), 7, 0, 40));
    EXPECT_FALSE(block->AddSubdivisionLevel(vertices.data(), 20, sizes.data(), 8, 0, 40));
    ASSERT_TRUE(block->AddSubdivisionLevel(vertices.data(), uint32_t(vertices.size()), sizes.data(), 8, 0, 40));
    ASSERT_EQ(block->GetSubdivisionLevelCount(), 1u);
    // Level 0 is the block itself, so the first added level is number 1.
    const Fwd::MeshGeometry::SubdivisionEntry& level = block->GetSubdivisionLevel(1);
    // A polygon of n corners fans into n - 2 triangles; the sizes 4, 3, 5 and 4 give 8.
    EXPECT_EQ(level.m_triangleCount, 2u + 1u + 3u + 2u);
    EXPECT_EQ(level.m_vertexCount, 40u);
    EXPECT_EQ(level.m_geometry->m_primitiveCount, 8u);
    // Polygon 4 starts at corner 16; polygon 6 (5 corners) at 23.
    const std::vector<uint32_t> corners = Words(ReadBuffer(level.m_cornerBuffer->GetBuffer()));
    // Each fan keeps the polygon's first corner: the quad at 16 becomes 16 17 18 and 16 18 19.
    EXPECT_EQ(std::vector<uint32_t>(corners.begin(), corners.begin() + 6), std::vector<uint32_t>({16, 17, 18, 16, 18, 19}));
    // Polygons 4 and 5 make three triangles, so polygon 6 begins at entry 9.
    EXPECT_EQ(std::vector<uint32_t>(corners.begin() + 9, corners.begin() + 18),
              std::vector<uint32_t>({23, 24, 25, 23, 25, 26, 23, 26, 27}));
    // The sequential indices start after the 8 triangles before the range.
    EXPECT_EQ(Words(ReadBuffer(level.m_indexBuffer->GetIndexBuffer()))[0], 24u);

    EXPECT_EQ(block->GetTriangleCount(0), 2u);
    EXPECT_EQ(block->GetTriangleCount(1), 8u);
    LogCapture log;
    // An unknown level is logged and answered with the base count.
    EXPECT_EQ(block->GetTriangleCount(2), 2u);
    EXPECT_TRUE(log.Contains("Invalid subdivision level"));
}

TEST_F(GpuMeshGpuTest, DispatchHandsItsValuesAndOneThreadPerTriangle)
{
    struct Case {
        // Threads run in groups of 64, so the count is rounded up: 65 triangles need two groups,
        // 128 threads.
        uint32_t triangles;
        uint32_t threads;
    } cases[] = {{64, 64}, {65, 128}, {1, 64}};
    for (const Case& c : cases) {
        std::unique_ptr<Fwd::MeshGeometry> block = MakeBlock(c.triangles, 3, 0);
        block->m_vertexBase = 7;
        block->CreateSourceIndexBuffers();
        const std::vector<uint32_t> out = Dispatch(*block);
        EXPECT_EQ(out[0], c.threads) << c.triangles;
        EXPECT_EQ(out[1], block->GetUniqueId());
        // Word 2 is the vertex base, word 7 the first vertex's source index, and the corners'
        // source indices start at word 8.
        EXPECT_EQ(std::vector<uint32_t>(out.begin() + 2, out.begin() + 8),
                  std::vector<uint32_t>({7, c.triangles, 1, c.triangles, 1, 100}))
            << c.triangles;
        EXPECT_EQ(out[8 + 2], 102u) << "corner 2 is vertex 2";
        EXPECT_EQ(m_context->m_objectDeformContext.m_indexBuffer, nullptr) << "the slot is restored";
    }

    // A subdivision level: vertex base 0, its triangles and corners; an
    // override replaces the source indices.
    std::unique_ptr<Fwd::MeshGeometry> block = MakeBlock(2, 4, 0);
    block->m_vertexBase = 7;
    block->m_numPolygons = 1; // its four subdivided polygons are the triangles
    block->CreateSourceIndexBuffers();
    const std::vector<int32_t> sizes = {3, 3, 3, 3, 4, 4, 4, 4};
    std::vector<int32_t> vertices;
    // Corners start at 50 and the block's own source indices at 100, so the output tells which
    // buffer was read.
    for (int32_t i = 0; i < 28; ++i) vertices.push_back(50 + i);
    ASSERT_TRUE(block->AddSubdivisionLevel(vertices.data(), 28, sizes.data(), 8, 0, 100));
    Ref<D3D11::StructuredBuffer> override(new D3D11::StructuredBuffer());
    const uint32_t overrideValue = 4242;
    ASSERT_TRUE(override->Create(1, 4, false, false, &overrideValue));
    m_context->m_objectDeformContext.m_subdivisionLevel = 1;
    m_context->m_objectDeformContext.m_sourceVertexIndexBuffer = override;
    std::vector<uint32_t> out = Dispatch(*block);
    // The differences from a base dispatch are the vertex base of 0 despite m_vertexBase being 7,
    // the override's 4242 in word 7, and the level's first corner, 50, in word 8.
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 9), std::vector<uint32_t>({64, block->GetUniqueId(), 0, 4, 1, 4, 1, 4242, 50}));

    // Level 2 was never added: nothing dispatched, the base count reported.
    Fwd::Mesh mesh(nullptr);
    auto* level = new Fwd::SubdivisionLevel();
    level->AddGeometry(MakeBlock(5, 3, 0).release());
    mesh.AddLevel(level);
    m_context->m_objectDeformContext.m_subdivisionLevel = 2;
    m_manager->m_triangleCount = 0;
    const uint32_t zero[4] = {};
    // Cleared here because mesh.Dispatch bypasses the fixture's helper; the 0 in word 0 then
    // proves that no thread ran.
    Context()->ClearUnorderedAccessViewUint(m_out->GetUnorderedAccessView(), zero);
    LogCapture log;
    mesh.Dispatch(m_shader, m_context.get());
    EXPECT_TRUE(log.Contains("Invalid subdivision level"));
    EXPECT_EQ(m_manager->m_triangleCount, 5);
    EXPECT_EQ(Words(ReadBuffer(m_out->GetBuffer()))[0], 0u);
}

TEST_F(GpuMeshGpuTest, DrawsFromStructuredBuffersAndFromStreams)
{
    // Two triangles whose first triangle is 5: the sequential indices 15..20
    // pick positions 15..20, a square over [16, 48)².
    std::unique_ptr<Fwd::MeshGeometry> block = MakeBlock(2, 4, 5);
    block->CreateSourceIndexBuffers();
    // 21 positions, because the highest sequential index is 20. The first 15 stay zero, so a draw
    // that wrongly started at index 0 would cover no pixels.
    std::vector<float> positions(21 * 4, 0.0f);
    const float a = -0.5f, b = 0.5f;
    const float square[6][2] = {{a, b}, {b, b}, {a, a}, {a, a}, {b, b}, {b, a}};
    for (int i = 0; i < 6; ++i) {
        positions[4 * (15 + i)] = square[i][0];
        positions[4 * (15 + i) + 1] = square[i][1];
        positions[4 * (15 + i) + 2] = 0.5f;
        positions[4 * (15 + i) + 3] = 1.0f;
    }
    Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
    ASSERT_TRUE(buffer->Create(21, 16, false, false, positions.data()));
    m_shader->GetVariableByName("Positions")->SetStructuredBuffer(buffer);
    ASSERT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique("Structured")));
    m_manager->m_triangleCount = 0;
    Fwd::SubdivisionLevel level;
    level.AddGeometry(block.release());
    level.Draw(m_shader, m_context.get());
    // The square is 32 x 32 = 1024 pixels. Counting over the whole target also catches a square
    // drawn in the wrong place.
    EXPECT_EQ(CountNear(ReadPixels(), Rgba{64, 64, 64, 255}, 0, 0, kSize, kSize), 1024u);
    EXPECT_EQ(m_manager->m_triangleCount, 2);

    // The vertex streams: positions (i, 0, 0) of the block are not on
    // screen, so give it a mesh of its own in clip space.
    m_target->Clear(0, 0, 0, 0);
    auto streams = std::make_unique<Fwd::MeshGeometry>();
    Ref<D3D11::VertexBuffer> clip(CpuVertexBuffer(Square(16, 16, 48, 48)));
    streams->SetStream(clip, 0);
    Ref<D3D11::IndexBuffer> index(new D3D11::IndexBuffer());
    // Two triangles that share the edge between vertices 1 and 2, so four vertices are enough.
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(index->Create(24, false, quad, false));
    streams->SetIndexBuffer(index);
    streams->m_numTriangles = 2;
    streams->m_numVertices = 4;
    streams->CreateGeometry();
    Ref<Fwd::BaseShader> plain = LoadTestEffect("fwd/geometry-draw.fx");
    ASSERT_TRUE(plain->SetTechnique(plain->GetTechnique("Plain")));
    m_manager->m_triangleCount = 0;
    // A level of its own, so that the block from the first half is not drawn again.
    Fwd::SubdivisionLevel streamLevel;
    streamLevel.AddGeometry(streams.release());
    streamLevel.DrawVertexStreams(plain, m_context.get());
    EXPECT_EQ(CountNear(ReadPixels(), Rgba{64, 64, 64, 255}, 16, 16, 48, 48), 1024u);
    EXPECT_EQ(m_manager->m_triangleCount, 0) << "stream draws are not counted";
}

} // namespace
