// Drawable geometry: every topology covers the pixels it should, plain and
// indexed; instancing from an instance source (whatever descriptions its
// streams were given), explicit and GPU-written counts; the refusals and
// warnings of the draws; more streams than the input assembler has slots.
#include "GeometryTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"

using namespace TessTest;

namespace {

// Draws small shapes into the fixture's target with techniques of one test effect, reads the
// pixels back and counts them by brightness. Each draw adds a quarter of full red, so a pixel's
// value tells how often it was covered, and overlaps show up as well as gaps. A test picks its
// technique with Use before drawing and clears the target between draws whose counts must not add
// up. Refused draws are seen by their return value, an untouched target and, for some, a log
// message.
class GeometryGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_shader = LoadTestEffect("fwd/geometry-draw.fx");
    }
    void TearDown() override
    {
        m_shader.Reset();
        FwdGpuFixture::TearDown();
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
    void Use(const char* technique) { ASSERT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique(technique))); }
    // Pixels of the target drawn `draws` times (each draw adds 0.25).
    size_t CountDrawn(int draws, const std::vector<Rgba>& pixels) const
    {
        size_t n = 0;
        // One draw gives 0.25 * 255 = 63.75, stored as 64, and two give about 128; the margin of 2
        // absorbs rounding. With `draws` 0 this counts the untouched pixels.
        for (const Rgba& p : pixels) n += std::abs(p.r - 64 * draws) <= 2;
        return n;
    }

    Ref<Fwd::BaseShader> m_shader;
};

TEST_F(GeometryGpuTest, EveryTopologyCoversItsPixels)
{
    const std::vector<float> square = Square(16, 16, 48, 48);
    // Square returns four corners in strip order; spelled out as a list they run 0, 1, 2, 2, 1, 3,
    // the same order as the index lists below.
    const std::vector<float> squareList = {square[0], square[1], square[2], square[3], square[4],  square[5],
                                           square[6], square[7], square[8], square[6], square[7],  square[8],
                                           square[3], square[4], square[5], square[9], square[10], square[11]};
    struct Case {
        const char* name;
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        Gpu::PrimitiveTopology topology;
        uint32_t primitives;
        // Worked out from the shapes: 32 * 32 = 1024 for the square, 32 for each line from x 8 to
        // 40. A single triangle has 512 give or take 16, as the 32 pixel centres on the diagonal
        // all fall to one side: 496 or 528. Lines get a margin of 2 for their end pixels.
        size_t covered;
        size_t tolerance;
    } cases[] = {
        {"points", {X(10.5f), Y(10.5f), 0.5f, X(20.5f), Y(10.5f), 0.5f, X(30.5f), Y(40.5f), 0.5f, X(50.5f), Y(50.5f), 0.5f},
         {}, Gpu::PRIMITIVE_TOPOLOGY_POINTLIST, 4, 4, 0},
        {"indexed lines",
         {X(8), Y(20.5f), 0.5f, X(40), Y(20.5f), 0.5f, X(8), Y(30.5f), 0.5f, X(40), Y(30.5f), 0.5f},
         {0, 1, 2, 3}, Gpu::PRIMITIVE_TOPOLOGY_LINELIST, 2, 64, 2},
        {"line strip", {X(8), Y(10.5f), 0.5f, X(24), Y(10.5f), 0.5f, X(40), Y(10.5f), 0.5f},
         {}, Gpu::PRIMITIVE_TOPOLOGY_LINESTRIP, 2, 32, 2},
        {"triangles", squareList, {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 2, 1024, 0},
        {"indexed triangles", square, {0, 1, 2, 2, 1, 3}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 2, 1024, 0},
        // The index count is three times the primitive count: one triangle.
        {"first indexed triangle", square, {0, 1, 2, 2, 1, 3}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 1, 512, 16},
        {"triangle strip", square, {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 2, 1024, 0},
    };
    Use("Plain");
    for (const Case& c : cases) {
        // Draws add up, so what the previous case left would spoil the count.
        m_target->Clear(0, 0, 0, 0);
        Ref<Fwd::BaseGeometry> geometry = MakeGeometry(c.positions, c.indices, c.topology, c.primitives);
        EXPECT_TRUE(geometry->Render(m_context.get(), m_shader)) << c.name;
        const std::vector<Rgba> pixels = ReadPixels();
        const size_t drawn = CountDrawn(1, pixels);
        EXPECT_LE(drawn, c.covered + c.tolerance) << c.name;
        // The tolerance is added on the left rather than subtracted on the right, which keeps the
        // unsigned values from wrapping below zero.
        EXPECT_GE(drawn + c.tolerance, c.covered) << c.name;
        // A pixel hit twice reads about 128 and is neither drawn once nor untouched, so it makes
        // the two sides differ. This catches a doubled diagonal or a doubled joint in the line
        // strip.
        EXPECT_EQ(drawn, pixels.size() - CountDrawn(0, pixels)) << c.name << ": pixels drawn more than once";
    }
}

TEST_F(GeometryGpuTest, NothingToDrawIsRefusedAndNewBoundsCoverAllSpace)
{
    Use("Plain");
    // The square would fill the whole target; only the primitive count of 0 keeps it from being
    // drawn, so any draw that slips through is plain to see.
    Ref<Fwd::BaseGeometry> geometry = MakeGeometry(Square(0, 0, 64, 64), {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 0);
    EXPECT_FALSE(geometry->Render(m_context.get(), m_shader));
    // An explicit instance count does not make up for having no primitives.
    EXPECT_FALSE(geometry->DrawInstanced(m_context.get(), m_shader, nullptr, 5));
    EXPECT_EQ(CountDrawn(0, ReadPixels()), size_t(kSize * kSize));

    float bounds[6];
    geometry->GetBounds(bounds);
    // The first three floats are the minimum, the last three the maximum.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(bounds[j], -FLT_MAX);
        EXPECT_EQ(bounds[j + 3], FLT_MAX);
    }
    for (uint32_t topology : {1u, 2u, 3u, 4u, 5u, 10u, 11u, 12u, 13u, 35u, 0u, 33u, 36u})
        EXPECT_EQ(Fwd::BaseGeometry::GetVerticesPerPrimitive(topology),
                  topology == 1 ? 1u : topology == 2 || topology == 3 || topology == 10 || topology == 11 ? 2u
                                   : (topology >= 4 && topology <= 5) || topology == 12 || topology == 13 || topology == 35
                                       ? 3u
                                       : 0u)
            << topology;
}

TEST_F(GeometryGpuTest, InstanceSourceStreamsAdvanceOncePerInstance)
{
    Use("Instanced");
    // A 4 × 4 pixel square; the instances move it 8 pixels to the right each.
    Ref<Fwd::BaseGeometry> square = MakeGeometry(Square(2, 2, 6, 6), {0, 1, 2, 2, 1, 3},
                                                 Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 2);
    std::vector<float> offsets;
    // Two floats per instance. The target spans 2 units over 64 pixels, so a step of 0.25 is 8
    // pixels; the seventh square ends at x = 54, still inside.
    for (int i = 0; i < 7; ++i) offsets.insert(offsets.end(), {0.25f * float(i), 0.0f});
    Ref<Fwd::BaseGeometry> instances = MakeInstances(offsets);

    // With neither a count nor a source to take one from, the draw is refused.
    EXPECT_FALSE(square->DrawInstanced(m_context.get(), m_shader, nullptr, 0));
    // A count of 0 takes the instance source's seven.
    EXPECT_TRUE(square->DrawInstanced(m_context.get(), m_shader, instances, 0));
    std::vector<Rgba> pixels = ReadPixels();
    EXPECT_EQ(CountDrawn(1, pixels), 7u * 16u);
    // Samples inside each square, at x = 4, 12 and so on to 52. An offset that advanced per vertex
    // would tear the squares apart and miss these points.
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Pixel(pixels, 4 + 8 * i, 4).r, 64) << "instance " << i;

    m_target->Clear(0, 0, 0, 0);
    // An explicit count wins over the seven instances the source holds.
    EXPECT_TRUE(square->DrawInstanced(m_context.get(), m_shader, instances, 3));
    EXPECT_EQ(CountDrawn(1, ReadPixels()), 3u * 16u);
}

TEST_F(GeometryGpuTest, IndirectCountsComeFromTheArgumentBuffer)
{
    Ref<Fwd::BaseGeometry> indexed = MakeGeometry(Square(2, 2, 6, 6), {0, 1, 2, 2, 1, 3},
                                                  Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 2);
    Ref<Fwd::BaseGeometry> plain = MakeGeometry(Square(2, 2, 6, 6), {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 2);
    std::vector<float> offsets;
    for (int i = 0; i < 7; ++i) offsets.insert(offsets.end(), {0.25f * float(i), 0.0f});
    Ref<Fwd::BaseGeometry> instances = MakeInstances(offsets);
    Ref<Fwd::BaseGeometry> noInstances(new Fwd::BaseGeometry()); // no primitives

    // Indexed: 6 indices, 3 instances.
    const uint32_t indexedWords[8] = {6, 3, 0, 0, 0, 0, 0, 0};
    Ref<D3D11::DrawIndirectArgumentBuffer> indexedArguments(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(indexedArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced, indexedWords));
    // Plain: 4 vertices, 2 instances.
    const uint32_t plainWords[4] = {4, 2, 0, 0};
    Ref<D3D11::DrawIndirectArgumentBuffer> plainArguments(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(plainArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, plainWords));

    Use("Instanced");
    // The indexed call insists on an instance source, while DrawInstancedIndirect further down
    // accepts null. A source without primitives is refused by both.
    EXPECT_FALSE(indexed->DrawIndexedInstancedIndirect(m_context.get(), m_shader, nullptr, indexedArguments));
    EXPECT_FALSE(indexed->DrawIndexedInstancedIndirect(m_context.get(), m_shader, noInstances, indexedArguments));
    EXPECT_FALSE(indexed->DrawInstancedIndirect(m_context.get(), m_shader, noInstances, indexedArguments));
    EXPECT_EQ(CountDrawn(0, ReadPixels()), size_t(kSize * kSize));

    EXPECT_TRUE(indexed->DrawIndexedInstancedIndirect(m_context.get(), m_shader, instances, indexedArguments));
    // Three squares, not seven: the count comes from the argument buffer and not from the source.
    EXPECT_EQ(CountDrawn(1, ReadPixels()), 3u * 16u);
    m_target->Clear(0, 0, 0, 0);
    // On indexed geometry this call works with the indexed arguments too and covers the same
    // pixels.
    EXPECT_TRUE(indexed->DrawInstancedIndirect(m_context.get(), m_shader, instances, indexedArguments));
    EXPECT_EQ(CountDrawn(1, ReadPixels()), 3u * 16u);

    // Without an instance source both instances land on the same square.
    Use("Plain");
    m_target->Clear(0, 0, 0, 0);
    EXPECT_TRUE(plain->DrawInstancedIndirect(m_context.get(), m_shader, nullptr, plainArguments));
    // Both instances add up on the same 16 pixels, 64 + 64 = 128, which is why two draws are
    // counted.
    EXPECT_EQ(CountDrawn(2, ReadPixels()), 16u);

    // An indexed-only draw of a non-indexed geometry: one warning per pass.
    Use("TwoInstancedPasses");
    m_target->Clear(0, 0, 0, 0);
    LogCapture log;
    // Returns true although nothing is drawn: the missing indices are met pass by pass, after the
    // checks that can refuse the call.
    EXPECT_TRUE(plain->DrawIndexedInstancedIndirect(m_context.get(), m_shader, instances, indexedArguments));
    EXPECT_EQ(CountMessage(log, "Indexed meshes only"), 2u);
    EXPECT_EQ(CountDrawn(0, ReadPixels()), size_t(kSize * kSize));
}

TEST_F(GeometryGpuTest, PassWithoutInputLayoutIsSkipped)
{
    Use("TwoPasses");
    Ref<Fwd::BaseGeometry> geometry = MakeGeometry(Square(8, 8, 24, 24), {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 2);
    LogCapture log;
    // The draw as a whole succeeds. The pass lacking a layout logs its error and is left out, the
    // other still covers 16 * 16 = 256 pixels once.
    EXPECT_TRUE(geometry->Render(m_context.get(), m_shader));
    EXPECT_EQ(CountMessage(log, "Error: shader pass has NULL input layout."), 1u);
    EXPECT_EQ(CountDrawn(1, ReadPixels()), 256u);
}

TEST_F(GeometryGpuTest, MoreThan32StreamsAreRefusedWithARecord)
{
    Use("Instanced");
    Ref<D3D11::VertexBuffer> buffer(MakeVertexBuffer(Square(8, 8, 24, 24)));
    auto withStreams = [&](uint32_t count) {
        Ref<Fwd::BaseGeometry> geometry(new Fwd::BaseGeometry());
        // All streams share one buffer; the semantic index i keeps their descriptions distinct.
        for (uint32_t i = 0; i < count; ++i)
            geometry->AddVertexStream(buffer, StreamDesc(i == 0 ? "POSITION" : "TEXCOORD", i,
                                                         Gpu::FORMAT_R32G32B32_FLOAT, 12));
        geometry->m_vertexCount = 4;
        geometry->m_primitiveCount = 2;
        geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        return geometry;
    };
    Ref<Fwd::BaseGeometry> instances = MakeInstances({0, 0, 0, 0, 0, 0});
    // The instance source brings one stream of its own, which counts towards the limit: 31 + 1
    // still draws, 32 + 1 does not.
    struct Case {
        uint32_t own;
        bool instanced;
        bool refused;
    } cases[] = {{32, false, false}, {33, false, true}, {31, true, false}, {32, true, true}, {200, false, true}};
    for (const Case& c : cases) {
        Ref<Fwd::BaseGeometry> geometry = withStreams(c.own);
        // A fresh capture per case, so a refusal logged earlier cannot satisfy a later check.
        LogCapture log;
        const bool drawn = c.instanced ? geometry->DrawInstanced(m_context.get(), m_shader, instances, 0)
                                       : geometry->Render(m_context.get(), m_shader);
        EXPECT_EQ(drawn, !c.refused) << c.own << (c.instanced ? " + 1" : "");
        EXPECT_EQ(log.Contains("more than 32"), c.refused) << c.own;
    }
    // Each geometry has gone out of scope by now, so `buffer` must be the only holder left; a
    // higher count would mean that a draw or a refusal kept a stream reference.
    EXPECT_EQ(buffer->GetRefCount(), 1);
}

} // namespace
