// Draws: vertex and index buffers, instancing, direct and indirect indexed
// draws, draws without vertex buffers, constant buffers carried as flattened
// vec4 arrays, fixed-function states and Direct3D's raster conventions
// (orientation, winding, fill rule). Shaders in HLSL.
#include "support/gpu/GpuFixture.h"
#include "support/TestPaths.h"
#include "support/gpu/GoldenImage.h"
#include "support/gpu/TestEffects.h"

#include "platform/gpu/GpuLog.h"

#include <EGL/egl.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// With w fixed at 1, positions are already normalized device coordinates, so the vertex tables can
// be read directly as places on the target. The offset comes from a second vertex stream, so a
// buffer must be bound in slot 1 even when nothing is to be moved; UseLayout puts zeros there.
const char* kColorVs = R"(
struct Out { float4 pos : SV_Position; float4 color : COLOR; };
Out main(float3 position : POSITION, float4 color : COLOR, float2 offset : TEXCOORD0)
{
    Out o;
    o.pos = float4(position.xy + offset, position.z, 1.0);
    o.color = color;
    return o;
}
)";

// Writes SV_Target 0 and no other output. ClearsOfBoundTargetsClearThoseTargetsOnly depends on
// this when it binds two targets.
const char* kColorPs = R"(
float4 main(float4 pos : SV_Position, float4 color : COLOR) : SV_Target { return color; }
)";

// Colour from constant buffer b0 (float Scale at byte 0, float4 Tint at 16).
const char* kConstantPs = R"(
cbuffer CB0 : register(b0) { float Scale; float4 Tint; };
float4 main(float4 pos : SV_Position, float4 color : COLOR) : SV_Target { return Tint * Scale; }
)";

// Full-screen triangle from the vertex index alone.
const char* kFullscreenVs = R"(
struct Out { float4 pos : SV_Position; float4 color : COLOR; };
Out main(uint id : SV_VertexID)
{
    Out o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.pos = float4(p * 2.0 - 1.0, 0.5, 1.0);
    o.color = float4(0.0, 0.0, 1.0, 1.0);
    return o;
}
)";

// One element of vertex slot 0. The field order and sizes must match the POSITION and COLOR
// entries in UseLayout: three floats at byte 0, four floats at byte 12, 28 bytes in all.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

// Gives every test a cleared 64 by 64 target with a viewport, shaders and triangle-list topology
// bound. No input layout or vertex buffer is bound yet, so a test either calls UseLayout and
// SetVertices or sets a null layout with a shader that works from the vertex index.
class GpuDrawTest : public GpuFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the device and context it brings are used from the
        // next line on.
        GpuFixture::SetUp();
        m_target = MakeTarget(kSize, kSize);
        ASSERT_EQ(m_device->CreateRenderTargetView(m_target, nullptr, m_rtv.Put()), S_OK);
        // The vertex bytecode is kept in a member, unlike the pixel bytecode below, because
        // CreateInputLayout in UseLayout needs it again to match the elements to the shader's
        // inputs.
        vsBlob = HlslBlob(STAGE_VERTEX, kColorVs);
        ASSERT_EQ(m_device->CreateVertexShader(vsBlob.data(), vsBlob.size(), m_vs.Put()), S_OK);
        auto ps = HlslBlob(STAGE_PIXEL, kColorPs);
        ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), m_ps.Put()), S_OK);
        // Opaque black is the background that the tests compare against as {0, 0, 0, 255}. Alpha 1
        // matters, since the comparisons include the alpha byte.
        const float black[4] = {0, 0, 0, 1};
        m_context->ClearRenderTargetView(m_rtv, black);
        RenderTargetView* rtvs[] = {m_rtv};
        m_context->OMSetRenderTargets(1, rtvs, nullptr);
        // The viewport covers the whole target, so a device coordinate maps to pixels as x = (ndc
        // + 1) * 32 and y = (1 - ndc) * 32. For example, ndc (0, 0) falls at pixel corner (32,
        // 32).
        Viewport vp{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &vp);
        m_context->VSSetShader(m_vs);
        m_context->PSSetShader(m_ps);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }

    // Drops this class's references before the base tears down. Left to the destructor, they would
    // be released after GpuFixture::TearDown had already run.
    void TearDown() override
    {
        m_offsets.Reset();
        m_layout.Reset();
        m_ps.Reset();
        m_vs.Reset();
        m_rtv.Reset();
        m_target.Reset();
        GpuFixture::TearDown();
    }

    // Creates a buffer, with initial contents when data is given. The default usage is immutable,
    // which Direct3D does not allow without initial data, so a caller passing null must choose
    // another usage, as DynamicVertexBufferIsRewrittenBetweenDraws does.
    Ref<Buffer> MakeBuffer(const void* data, uint32_t size, uint32_t bind, Usage usage = USAGE_IMMUTABLE)
    {
        BufferDesc desc;
        desc.ByteWidth = size;
        desc.BindFlags = bind;
        desc.Usage = usage;
        // Map for writing needs CPU write access declared at creation, and an immutable buffer may
        // not have it, so the flag is set for dynamic buffers alone.
        if (usage == USAGE_DYNAMIC) desc.CPUAccessFlags = CPU_ACCESS_WRITE;
        SubresourceData init{data, 0, 0};
        Ref<Buffer> b;
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one. After a failure the caller still receives the reference.
        EXPECT_EQ(m_device->CreateBuffer(&desc, data ? &init : nullptr, b.Put()), S_OK);
        return b;
    }

    // An indirect argument buffer holding the five words.
    Ref<Buffer> MakeDrawArguments(const std::array<uint32_t, 5>& words)
    {
        // Five words fit both argument layouts. An indexed draw reads index count, instance count,
        // first index, base vertex and first instance; a plain draw reads the first four as vertex
        // count, instance count, first vertex and first instance.
        BufferDesc desc;
        desc.ByteWidth = sizeof(words);
        desc.MiscFlags = RESOURCE_MISC_DRAWINDIRECT_ARGS;
        SubresourceData init{words.data(), 0, 0};
        Ref<Buffer> b;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &init, b.Put()), S_OK);
        return b;
    }

    // Creates and binds the layout for kColorVs, then fills slot 1 with zero offsets so that
    // vertices stay where their positions put them. A test with offsets of its own must bind them
    // after this call, or the zeros replace them.
    void UseLayout(bool instanced)
    {
        // Slot 0 carries position and colour, the colour being appended at byte 12. Slot 1 carries
        // the offset, advancing per vertex or per instance; the step rate has to be 0 for
        // per-vertex data, so it changes together with the class.
        InputElementDesc elements[] = {
            {"POSITION", 0, FORMAT_R32G32B32_FLOAT, 0, 0, INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, FORMAT_R32G32B32A32_FLOAT, 0, APPEND_ALIGNED_ELEMENT, INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, FORMAT_R32G32_FLOAT, 1, 0, instanced ? INPUT_PER_INSTANCE_DATA : INPUT_PER_VERTEX_DATA,
             instanced ? 1u : 0u},
        };
        ASSERT_EQ(m_device->CreateInputLayout(elements, 3, vsBlob.data(), vsBlob.size(), m_layout.Put()), S_OK);
        m_context->IASetInputLayout(m_layout);
        // Holds 64 pairs of floats, so draws through this stream can use up to 64 vertices, or 64
        // instances when instanced, before running past its end.
        static const float zero[2 * 64] = {};
        m_offsets = MakeBuffer(zero, sizeof(zero), BIND_VERTEX_BUFFER);
        Buffer* buffers[] = {m_offsets};
        // One offset is two floats, hence a stride of 8 bytes.
        uint32_t stride = 8, offset = 0;
        m_context->IASetVertexBuffers(1, 1, buffers, &stride, &offset);
    }

    // A depth-stencil texture of the target's size.
    Ref<Texture2D> MakeDepth()
    {
        // Returns the texture without a view, which lets one test put both a writable and a
        // read-only view on the same depth. The size equals the colour target's because the two
        // are bound together.
        Texture2DDesc desc;
        desc.Width = desc.Height = kSize;
        desc.Format = FORMAT_D24_UNORM_S8_UINT;
        desc.BindFlags = BIND_DEPTH_STENCIL;
        Ref<Texture2D> depth;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, depth.Put()), S_OK);
        return depth;
    }

    // Rebinds slot 0 and leaves the offsets in slot 1 alone, so tests can switch geometry between
    // draws without calling UseLayout again.
    void SetVertices(Buffer* vb)
    {
        Buffer* buffers[] = {vb};
        uint32_t stride = sizeof(Vertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    }

    // Side of the square target in pixels. Being a power of two, it keeps the pixel-to-device
    // conversions in FillRuleIsTopLeft exact in floating point.
    static constexpr uint32_t kSize = 64;
    std::vector<uint8_t> vsBlob;
    Ref<Texture2D> m_target;
    Ref<RenderTargetView> m_rtv;
    Ref<VertexShader> m_vs;
    Ref<PixelShader> m_ps;
    Ref<InputLayout> m_layout;
    // Keeps the zero offsets from UseLayout referenced for as long as the test runs.
    Ref<Buffer> m_offsets;
};

// Top-left triangle of the target, clockwise on screen (Direct3D's front face).
const Vertex kTopLeft[] = {
    {-1, 1, 0.5f, 1, 0, 0, 1}, {1, 1, 0.5f, 1, 0, 0, 1}, {-1, -1, 0.5f, 1, 0, 0, 1}, {1, -1, 0.5f, 0, 1, 0, 1}};

} // namespace

// Draws through a start index, once with 16-bit and once with 32-bit indices. If the start index
// were ignored, the draw would read 3, 3, 0, a triangle with no area, and the target would stay
// black.
TEST_F(GpuDrawTest, IndexedTriangleLandsTopLeftWithBothIndexSizes)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    for (Format format : {FORMAT_R16_UINT, FORMAT_R32_UINT}) {
        const float black[4] = {0, 0, 0, 1};
        // Cleared on each pass, so the red left by the 16-bit draw cannot make the 32-bit one
        // pass.
        m_context->ClearRenderTargetView(m_rtv, black);
        // Two leading indices that are skipped through the start index.
        const uint16_t indices16[] = {3, 3, 0, 1, 2};
        const uint32_t indices32[] = {3, 3, 0, 1, 2};
        Ref<Buffer> ib = format == FORMAT_R16_UINT ? MakeBuffer(indices16, sizeof(indices16), BIND_INDEX_BUFFER)
                                                   : MakeBuffer(indices32, sizeof(indices32), BIND_INDEX_BUFFER);
        m_context->IASetIndexBuffer(ib, format, 0);
        // Three indices from position 2 with base vertex 0 fetch vertices 0, 1 and 2.
        m_context->DrawIndexed(3, 2, 0);
        std::vector<uint8_t> image = Read(m_target);
        // The slanted edge runs from top right to bottom left, so pixels with x + y below 64 are
        // red: (40, 10) and (10, 40) lie inside, (62, 62) outside. A vertically flipped image
        // would leave (40, 10) black, so the samples check orientation as well as coverage.
        EXPECT_TRUE(Near(image, kSize, 1, 1, {255, 0, 0, 255})) << format;
        EXPECT_TRUE(Near(image, kSize, 40, 10, {255, 0, 0, 255})) << format;
        EXPECT_TRUE(Near(image, kSize, 62, 62, {0, 0, 0, 255})) << format;
        EXPECT_TRUE(Near(image, kSize, 10, 40, {255, 0, 0, 255})) << format;
    }
}

// Draws the same vertices twice, changing nothing but which winding counts as the front.
TEST_F(GpuDrawTest, WindingCullingFollowsDirect3D)
{
    UseLayout(false);
    // Counter-clockwise on screen: culled by the default rasterizer state.
    const Vertex ccw[] = {kTopLeft[0], kTopLeft[2], kTopLeft[1]};
    Ref<Buffer> vb = MakeBuffer(ccw, sizeof(ccw), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    m_context->Draw(3, 0);
    // Pixel (2, 2) lies well inside the triangle, so black here means that the face was culled and
    // not merely missed.
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {0, 0, 0, 255}));
    RasterizerDesc desc;
    // The cull mode keeps its default of back faces. Calling counter-clockwise the front turns
    // this triangle into a front face, and it is drawn.
    desc.FrontCounterClockwise = true;
    Ref<RasterizerState> state;
    ASSERT_EQ(m_device->CreateRasterizerState(&desc, state.Put()), S_OK);
    m_context->RSSetState(state);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 0, 0, 255}));
}

// Moves one quad by per-instance offsets and starts at instance 1, so both the step rate and the
// start instance have to work for the right-hand quarters to fill.
TEST_F(GpuDrawTest, InstancesReadPerInstanceData)
{
    UseLayout(true);
    // A quarter-size quad in the top-left corner, moved per instance.
    const Vertex quad[] = {{-1, 1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 0, 1}, {-1, 0, 0, 0, 1, 0, 1},
                           {0, 1, 0, 0, 1, 0, 1},  {0, 0, 0, 0, 1, 0, 1}, {-1, 0, 0, 0, 1, 0, 1}};
    Ref<Buffer> vb = MakeBuffer(quad, sizeof(quad), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    const float offsets[] = {5, 5, 1, 0, 1, -1};  // first pair is skipped through the start instance
    Ref<Buffer> ib = MakeBuffer(offsets, sizeof(offsets), BIND_VERTEX_BUFFER);
    // Takes the place of the zero offsets in slot 1, which is why it follows UseLayout.
    Buffer* buffers[] = {ib};
    uint32_t stride = 8, offset = 0;
    m_context->IASetVertexBuffers(1, 1, buffers, &stride, &offset);
    // Six vertices, two instances, first vertex 0, first instance 1. The instances read (1, 0) and
    // (1, -1), which shift the top-left quad to the top right and the bottom right.
    m_context->DrawInstanced(6, 2, 0, 1);
    std::vector<uint8_t> image = Read(m_target);
    // With the start instance ignored, the pairs read would be (5, 5), far off the target, and (1,
    // 0), leaving the bottom right black. The two left quarters must stay black because no
    // instance has offset (0, 0).
    EXPECT_TRUE(Near(image, kSize, 48, 16, {0, 255, 0, 255}));  // top right
    EXPECT_TRUE(Near(image, kSize, 48, 48, {0, 255, 0, 255}));  // bottom right
    EXPECT_TRUE(Near(image, kSize, 16, 16, {0, 0, 0, 255}));
    EXPECT_TRUE(Near(image, kSize, 16, 48, {0, 0, 0, 255}));
}

// The vertex shader computes its corners from ids 0, 1 and 2: p is (0, 0), (2, 0) and (0, 2),
// giving device positions (-1, -1), (3, -1) and (-1, 3). That one triangle contains the whole
// target.
TEST_F(GpuDrawTest, DrawWithoutVertexBuffers)
{
    auto vs = HlslBlob(STAGE_VERTEX, kFullscreenVs);
    Ref<VertexShader> shader;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), shader.Put()), S_OK);
    m_context->VSSetShader(shader);
    // The shader takes no vertex attributes, so no layout is needed and none of the buffer slots
    // is used.
    m_context->IASetInputLayout(nullptr);
    RasterizerDesc desc;
    // Those three corners run counter-clockwise on screen, a back face by default, so culling must
    // be off or nothing would appear.
    desc.CullMode = CULL_NONE;
    Ref<RasterizerState> state;
    ASSERT_EQ(m_device->CreateRasterizerState(&desc, state.Put()), S_OK);
    m_context->RSSetState(state);
    m_context->Draw(3, 0);
    std::vector<uint8_t> image = Read(m_target);
    // Opposite corner pixels are sampled to show that the triangle reaches across the full target.
    EXPECT_TRUE(Near(image, kSize, 0, 0, {0, 0, 255, 255}));
    EXPECT_TRUE(Near(image, kSize, 63, 63, {0, 0, 255, 255}));
}

// Changes a constant buffer in three ways around draws of the same triangle. The pixel shader
// ignores the vertex colour, so the result is Tint * Scale and nothing else.
TEST_F(GpuDrawTest, ConstantBufferReachesTheShaderFlattened)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    auto psBlob = HlslBlob(STAGE_PIXEL, kConstantPs);
    Ref<PixelShader> ps;
    ASSERT_EQ(m_device->CreatePixelShader(psBlob.data(), psBlob.size(), ps.Put()), S_OK);
    m_context->PSSetShader(ps);

    // A default constant buffer written with UpdateSubresource...
    BufferDesc desc;
    // Two 16-byte registers. A float4 may not straddle a register boundary, so Tint starts at byte
    // 16 and floats 1 to 3 of each array below are padding.
    desc.ByteWidth = 32;
    desc.BindFlags = BIND_CONSTANT_BUFFER;
    Ref<Buffer> cb;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, cb.Put()), S_OK);
    // Scale 1 times Tint (0, 1, 0, 1) gives opaque green.
    const float first[8] = {1.0f, 0, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f};
    // A null box replaces the whole buffer, and the row and depth pitches have no meaning for a
    // buffer, hence the zeros.
    m_context->UpdateSubresource(cb, 0, nullptr, first, 0, 0);
    Buffer* cbs[] = {cb};
    m_context->PSSetConstantBuffers(0, 1, cbs);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {0, 255, 0, 255}));

    // ...then changed between draws: the next draw sees the new values.
    const float second[8] = {0.5f, 0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f};
    // The buffer is still bound from the first draw and is deliberately not bound again: the
    // update alone has to reach the next draw.
    m_context->UpdateSubresource(cb, 0, nullptr, second, 0, 0);
    m_context->Draw(3, 0);
    // 0.5 times a Tint of four ones is 127.5 in byte terms, so all four channels, alpha included,
    // come out near 128.
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {128, 128, 128, 128}));

    // A dynamic one written through Map with WRITE_DISCARD.
    desc.Usage = USAGE_DYNAMIC;
    // The description is reused, so the size of 32 bytes and the constant-buffer binding carry
    // over from the first buffer.
    desc.CPUAccessFlags = CPU_ACCESS_WRITE;
    Ref<Buffer> dynamic;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, dynamic.Put()), S_OK);
    MappedSubresource mapped;
    // WRITE_DISCARD leaves the earlier contents undefined, so all 32 bytes are written before
    // Unmap, the padding too.
    ASSERT_EQ(m_context->Map(dynamic, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    const float third[8] = {1.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(mapped.pData, third, sizeof(third));
    m_context->Unmap(dynamic, 0);
    Buffer* dynamics[] = {dynamic};
    // Takes over slot 0 from the first buffer; without this the draw would produce the half-grey
    // again instead of blue.
    m_context->PSSetConstantBuffers(0, 1, dynamics);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {0, 0, 255, 255}));
}

// Maps one vertex buffer twice with a draw after each and reads the target once at the end, so
// both versions of the data must have reached their own draw.
TEST_F(GpuDrawTest, DynamicVertexBufferIsRewrittenBetweenDraws)
{
    UseLayout(false);
    // Created without contents, which a dynamic buffer allows; the first Map fills it before
    // anything reads it.
    Ref<Buffer> vb = MakeBuffer(nullptr, sizeof(kTopLeft), BIND_VERTEX_BUFFER, USAGE_DYNAMIC);
    SetVertices(vb);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(vb, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memcpy(mapped.pData, kTopLeft, sizeof(kTopLeft));
    m_context->Unmap(vb, 0);
    m_context->Draw(3, 0);
    // Rewritten as the bottom-right triangle (orphaning keeps the first draw intact).
    Vertex other[] = {kTopLeft[3], kTopLeft[2], kTopLeft[1]};
    // Vertex 3 is green in the table while 2 and 1 are red, so all three are recoloured to make
    // the triangle a flat green. The order 3, 2, 1 keeps it clockwise on screen, so it is not
    // culled.
    for (Vertex& v : other) { v.r = 0; v.g = 1; }
    ASSERT_EQ(m_context->Map(vb, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    // Copies three vertices, 84 of the buffer's 112 bytes. After a discard the rest is undefined,
    // which is harmless because the draw reads vertices 0 to 2.
    std::memcpy(mapped.pData, other, sizeof(other));
    m_context->Unmap(vb, 0);
    m_context->Draw(3, 0);
    std::vector<uint8_t> image = Read(m_target);
    // If the first draw had picked up the rewritten vertices, this pixel would still be black.
    EXPECT_TRUE(Near(image, kSize, 2, 2, {255, 0, 0, 255}));
    EXPECT_TRUE(Near(image, kSize, 61, 61, {0, 255, 0, 255}));
}

TEST_F(GpuDrawTest, FillRuleIsTopLeft)
{
    UseLayout(false);
    // A rectangle whose edges run through pixel centres 1.5 and 3.5: Direct3D
    // covers the pixels 1 and 2 on each axis, never 3.
    auto ndc = [](float pixels) { return pixels / kSize * 2.0f - 1.0f; };
    // The top and bottom are negated because device y points up while pixel rows count down. Pixel
    // 1.5 becomes 1.5 / 64 * 2 - 1 = -0.953125, which a float holds exactly, so the edges really
    // do cross the pixel centres.
    float l = ndc(1.5f), r = ndc(3.5f), t = -ndc(1.5f), b = -ndc(3.5f);
    const Vertex rect[] = {{l, t, 0, 1, 1, 1, 1}, {r, t, 0, 1, 1, 1, 1}, {l, b, 0, 1, 1, 1, 1},
                           {r, t, 0, 1, 1, 1, 1}, {r, b, 0, 1, 1, 1, 1}, {l, b, 0, 1, 1, 1, 1}};
    Ref<Buffer> vb = MakeBuffer(rect, sizeof(rect), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    m_context->Draw(6, 0);
    std::vector<uint8_t> image = Read(m_target);
    // Five by five pixels take in the covered square and a border around it, so an edge shifted by
    // one pixel in either direction is caught.
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            // Pixel 1 has its centre on the left or top edge and is covered. Pixel 3 has its
            // centre on the right or bottom edge and is not.
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            // Compares the red byte exactly, without the tolerance of Near. Pixels are four bytes
            // each, in rows of kSize.
            EXPECT_EQ(image[(y * kSize + x) * 4], inside ? 255 : 0) << x << "," << y;
        }
}

// Works through depth testing, additive blending and a colour write mask in one sequence. Each
// stage starts from the pixels, depth and bindings that the earlier ones left, so the order of the
// steps matters.
TEST_F(GpuDrawTest, DepthAndBlendStates)
{
    UseLayout(false);
    Ref<Texture2D> depth = MakeDepth();
    Ref<DepthStencilView> dsv;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, dsv.Put()), S_OK);
    m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
    RenderTargetView* rtvs[] = {m_rtv};
    m_context->OMSetRenderTargets(1, rtvs, dsv);

    // Near red first, then far green: the default LESS test keeps red.
    Vertex nearRed[3] = {kTopLeft[0], kTopLeft[1], kTopLeft[2]};
    Vertex farGreen[3] = {kTopLeft[0], kTopLeft[1], kTopLeft[2]};
    // Only z and colour differ between the triangles, so they cover the same pixels and the depth
    // test alone decides which one shows.
    for (Vertex& v : farGreen) { v.z = 0.8f; v.r = 0; v.g = 1; }
    for (Vertex& v : nearRed) v.z = 0.2f;
    Ref<Buffer> a = MakeBuffer(nearRed, sizeof(nearRed), BIND_VERTEX_BUFFER);
    Ref<Buffer> b = MakeBuffer(farGreen, sizeof(farGreen), BIND_VERTEX_BUFFER);
    // The nearer triangle goes first. Drawn without a depth test, the later green would overwrite
    // it, so a red result proves that 0.8 was rejected against the stored 0.2.
    SetVertices(a);
    m_context->Draw(3, 0);
    SetVertices(b);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 0, 0, 255}));

    // Depth test off and additive blending on the colour, alpha kept by its own factors.
    DepthStencilDesc noDepth;
    // The stored depth is still 0.2, so the green triangle at 0.8 could not reach the blending
    // stage with the test on.
    noDepth.DepthEnable = false;
    Ref<DepthStencilState> depthOff;
    ASSERT_EQ(m_device->CreateDepthStencilState(&noDepth, depthOff.Put()), S_OK);
    m_context->OMSetDepthStencilState(depthOff, 0);
    BlendDesc blend;
    blend.RenderTarget[0].BlendEnable = true;
    blend.RenderTarget[0].SrcBlend = BLEND_ONE;
    blend.RenderTarget[0].DestBlend = BLEND_ONE;
    // Both alpha factors are zero, so the resulting alpha is 0 even though source and target alpha
    // are both 1. This shows that alpha is blended by its own factors and not by the colour's.
    blend.RenderTarget[0].SrcBlendAlpha = BLEND_ZERO;
    blend.RenderTarget[0].DestBlendAlpha = BLEND_ZERO;
    Ref<BlendState> additive;
    ASSERT_EQ(m_device->CreateBlendState(&blend, additive.Put()), S_OK);
    m_context->OMSetBlendState(additive, nullptr, 0xFFFFFFFFu);
    // The green triangle is still bound and lands on the red pixels already there: (1, 0, 0) + (0,
    // 1, 0) gives yellow.
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 255, 0, 0}));

    // A write mask of red only.
    m_context->ClearRenderTargetView(m_rtv, std::array<float, 4>{0, 0, 0, 0}.data());
    // Blending goes off so that the write mask is the sole thing under test.
    blend.RenderTarget[0].BlendEnable = false;
    blend.RenderTarget[0].RenderTargetWriteMask = COLOR_WRITE_ENABLE_RED;
    Ref<BlendState> redOnly;
    ASSERT_EQ(m_device->CreateBlendState(&blend, redOnly.Put()), S_OK);
    m_context->OMSetBlendState(redOnly, nullptr, 0xFFFFFFFFu);
    m_context->Draw(3, 0);
    // The green triangle's red component is 0, so with green, blue and alpha masked out the pixel
    // stays all zero. The target was cleared to alpha 0 so that a leaking alpha write would show
    // too.
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {0, 0, 0, 0}));
    SetVertices(a);
    m_context->Draw(3, 0);
    // The red triangle writes its red byte, while its alpha of 1 is held back by the mask.
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 0, 0, 0}));
}

// Limits a draw with a scissor rectangle, then clears with the same state bound. OpenGL applies
// its scissor test to clears and Direct3D does not, so a clear has to work around the scissor.
TEST_F(GpuDrawTest, ScissorClipsAndClearsIgnoreIt)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    RasterizerDesc desc;
    desc.ScissorEnable = true;
    Ref<RasterizerState> state;
    ASSERT_EQ(m_device->CreateRasterizerState(&desc, state.Put()), S_OK);
    m_context->RSSetState(state);
    // Left, top, right, bottom, with the right and bottom exclusive: columns 0 to 7 and rows 0 to
    // 3.
    Rect scissor{0, 0, 8, 4};
    m_context->RSSetScissorRects(1, &scissor);
    m_context->Draw(3, 0);
    std::vector<uint8_t> image = Read(m_target);
    // All three pixels lie inside the triangle, so the scissor alone separates the last covered
    // one, (7, 3), from its neighbours to the right and below.
    EXPECT_TRUE(Near(image, kSize, 7, 3, {255, 0, 0, 255}));
    EXPECT_TRUE(Near(image, kSize, 8, 3, {0, 0, 0, 255}));
    EXPECT_TRUE(Near(image, kSize, 7, 4, {0, 0, 0, 255}));
    const float white[4] = {1, 1, 1, 1};
    m_context->ClearRenderTargetView(m_rtv, white);
    // Pixel (40, 40) is far outside the scissor rectangle, so white there shows that the clear was
    // not clipped.
    EXPECT_TRUE(Near(Read(m_target), kSize, 40, 40, {255, 255, 255, 255}));
}

TEST_F(GpuDrawTest, UnrasterizedDrawsLeaveThePixelsButNotTheClears)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    // Stays in force until it is switched back. Draws stop producing pixels, but clears must go on
    // working, which OpenGL's rasterizer discard alone would not give, as it drops clears too.
    m_context->SetDrawsRasterized(false);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 7, 3, {0, 0, 0, 255}));
    const float white[4] = {1, 1, 1, 1};
    m_context->ClearRenderTargetView(m_rtv, white);
    EXPECT_TRUE(Near(Read(m_target), kSize, 7, 3, {255, 255, 255, 255}));
    // Back on, the same draw lands as before.
    m_context->SetDrawsRasterized(true);
    m_context->Draw(3, 0);
    std::vector<uint8_t> image = Read(m_target);
    EXPECT_TRUE(Near(image, kSize, 7, 3, {255, 0, 0, 255}));
    // Outside the triangle, so it keeps the white of the clear made while draws were not
    // rasterized.
    EXPECT_TRUE(Near(image, kSize, 60, 60, {255, 255, 255, 255}));
}

// Trimmed unrasterized draws run one primitive, except where a stage
// before the rasterizer writes unordered access: a vertex shader marking
// every vertex it runs marks all of them, in each kind of draw; rasterized
// draws with trimming asked for still draw whole.
TEST_F(GpuDrawTest, TrimmedUnrasterizedDrawsRunWholeWhereTheirVertexStageWrites)
{
    std::ifstream file(TessTest::TestDataDir() + "/platform_gpu/marking-vertices.hlsl", std::ios::binary);
    const std::string markingVs((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields an empty string and not an error, so this stops the test
    // before an empty shader is compiled.
    ASSERT_FALSE(markingVs.empty());
    auto blob = HlslBlob(STAGE_VERTEX, markingVs);
    Ref<VertexShader> marking;
    ASSERT_EQ(m_device->CreateVertexShader(blob.data(), blob.size(), marking.Put()), S_OK);
    BufferDesc desc;
    // Room for one 32-bit mark per vertex of two instances of 96 vertices: 768 bytes.
    desc.ByteWidth = 2 * 96 * 4;
    desc.StructureByteStride = 4;
    desc.BindFlags = BIND_UNORDERED_ACCESS;
    desc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
    Ref<Buffer> marks;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, marks.Put()), S_OK);
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(marks, nullptr, uav.Put()), S_OK);
    std::vector<uint32_t> indices(96);
    // Index i names vertex i, so indexed draws run the same vertices as plain ones and can share
    // one expectation.
    for (uint32_t i = 0; i < 96; ++i) indices[i] = i;
    Ref<Buffer> ib = MakeBuffer(indices.data(), uint32_t(indices.size() * 4), BIND_INDEX_BUFFER);
    // Trailing zeros let the same words serve both indirect calls: 96 vertices or indices, two
    // instances, everything else starting at 0.
    Ref<Buffer> arguments = MakeDrawArguments({96, 2, 0, 0, 0});
    ASSERT_TRUE(arguments);
    m_context->IASetInputLayout(nullptr);
    m_context->IASetIndexBuffer(ib, FORMAT_R32_UINT, 0);
    m_context->VSSetShader(marking);
    RenderTargetView* rtvs[] = {m_rtv};
    UnorderedAccessView* uavs[] = {uav};
    // Render targets and unordered access views share one range of output slots, so with one
    // target in slot 0 the view starts at slot 1.
    m_context->OMSetRenderTargetsAndUnorderedAccessViews(1, rtvs, nullptr, 1, 1, uavs, nullptr);
    m_context->SetDrawsRasterized(false);
    m_context->SetUnrasterizedDrawsTrimmed(true);
    // The instance count tells how many blocks of 96 marks the draw must leave. The lambdas
    // capture by reference, so they must run while the buffers above are alive.
    struct Case {
        const char* name;
        uint32_t instances;
        std::function<void()> draw;
    } cases[] = {
            {"Draw", 1, [&] { m_context->Draw(96, 0); }},
            {"DrawInstanced", 2, [&] { m_context->DrawInstanced(96, 2, 0, 0); }},
            {"DrawIndexed", 1, [&] { m_context->DrawIndexed(96, 0, 0); }},
            {"DrawIndexedInstanced", 2, [&] { m_context->DrawIndexedInstanced(96, 2, 0, 0, 0); }},
            {"DrawInstancedIndirect", 2, [&] { m_context->DrawInstancedIndirect(arguments, 0); }},
            {"DrawIndexedInstancedIndirect", 2, [&] { m_context->DrawIndexedInstancedIndirect(arguments, 0); }},
    };
    for (const Case& c : cases) {
        const uint32_t zero[4] = {};
        // Wipes the marks before each draw; otherwise those of the previous case would hide a draw
        // that ran too little.
        m_context->ClearUnorderedAccessViewUint(uav, zero);
        c.draw();
        const std::vector<uint32_t> result = ReadBuffer<uint32_t>(marks);
        // Checked first because the loop below indexes the result without further tests.
        ASSERT_EQ(result.size(), 2u * 96u);
        // For a single instance, entries 0 to 95 must be 1 and 96 to 191 must be 0. A draw cut
        // down to one triangle would leave zeros in the first block.
        for (uint32_t i = 0; i < 2 * 96; ++i)
            ASSERT_EQ(result[i], i < c.instances * 96 ? 1u : 0u) << c.name << ": vertex " << i;
    }
    m_context->SetUnrasterizedDrawsTrimmed(false);
    m_context->SetDrawsRasterized(true);

    // Rasterized, trimming changes nothing: both triangles of the quad land.
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    // The marking shader ran without a layout, so the colour shader and its layout are put back
    // before the rasterized part.
    m_context->VSSetShader(m_vs);
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    // The second triangle, 2, 1, 3, is also clockwise on screen, so default culling keeps both
    // halves.
    const uint16_t quad[] = {0, 1, 2, 2, 1, 3};
    Ref<Buffer> quadIndices = MakeBuffer(quad, sizeof(quad), BIND_INDEX_BUFFER);
    m_context->IASetIndexBuffer(quadIndices, FORMAT_R16_UINT, 0);
    m_context->SetUnrasterizedDrawsTrimmed(true);
    m_context->DrawIndexed(6, 0, 0);
    m_context->SetUnrasterizedDrawsTrimmed(false);
    const std::vector<uint8_t> image = Read(m_target);
    EXPECT_TRUE(Near(image, kSize, 7, 3, {255, 0, 0, 255}));
    // Vertex 3 is green and the other two are red, so the colour here is a blend of them. The
    // check therefore asks for anything but the background.
    EXPECT_FALSE(Near(image, kSize, 60, 60, {0, 0, 0, 255})) << "the second triangle was not drawn";
}

// Indirect draws trimmed run one primitive too, though their counts stay on
// the GPU: the vertex stage's invocations (the driver's pipeline statistics)
// are those of one triangle, read from vertex 0 or from the index buffer's
// offset; an index buffer without a whole triangle past its offset runs
// nothing. Untrimmed, the same draws run every vertex of every instance.
TEST_F(GpuDrawTest, TrimmedUnrasterizedIndirectDrawsRunOnePrimitive)
{
    // The test issues the OpenGL queries itself, so it fetches the entry points at run time and
    // gives up below if any is missing.
    auto beginQuery = reinterpret_cast<void (*)(uint32_t, uint32_t)>(eglGetProcAddress("glBeginQuery"));
    auto endQuery = reinterpret_cast<void (*)(uint32_t)>(eglGetProcAddress("glEndQuery"));
    auto genQueries = reinterpret_cast<void (*)(int, uint32_t*)>(eglGetProcAddress("glGenQueries"));
    auto queryResult =
            reinterpret_cast<void (*)(uint32_t, uint32_t, uint32_t*)>(eglGetProcAddress("glGetQueryObjectuiv"));
    ASSERT_TRUE(beginQuery && endQuery && genQueries && queryResult);
    constexpr uint32_t kVertexInvocations = 0x82F0, kQueryResult = 0x8866;
    uint32_t query = 0;
    genQueries(1, &query);
    auto vs = HlslBlob(STAGE_VERTEX, kFullscreenVs);
    Ref<VertexShader> shader;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), shader.Put()), S_OK);
    m_context->VSSetShader(shader);
    m_context->IASetInputLayout(nullptr);
    RasterizerDesc raster;
    // The full-screen triangle is counter-clockwise on screen and would otherwise be culled, which
    // would spoil the pixel check at the end.
    raster.CullMode = CULL_NONE;
    Ref<RasterizerState> state;
    ASSERT_EQ(m_device->CreateRasterizerState(&raster, state.Put()), S_OK);
    m_context->RSSetState(state);
    std::vector<uint32_t> indices(96);
    for (uint32_t i = 0; i < 96; ++i) indices[i] = i;
    Ref<Buffer> ib = MakeBuffer(indices.data(), uint32_t(indices.size() * 4), BIND_INDEX_BUFFER);
    // Eight bytes hold two 32-bit indices, one short of a triangle.
    Ref<Buffer> shortIb = MakeBuffer(indices.data(), 8, BIND_INDEX_BUFFER);
    // Ninety indices leave room for the offset case: 24 bytes skip 6 of the 96 indices, and the
    // remaining 90 are just enough.
    Ref<Buffer> arguments = MakeDrawArguments({90, 4, 0, 0, 0});
    ASSERT_TRUE(arguments);
    // Lists the draw, its index buffer and the invocations expected when trimmed: 3 for one
    // triangle, 0 where the index buffer cannot supply one. The raw buffer pointers stay valid
    // because the references above outlive the loop.
    struct Case {
        const char* name;
        Buffer* indexBuffer;
        uint32_t indexOffset; // bytes
        bool indexed;
        uint32_t trimmedInvocations;
    } cases[] = {
            {"DrawInstancedIndirect", nullptr, 0, false, 3},
            {"DrawIndexedInstancedIndirect", ib, 0, true, 3},
            {"DrawIndexedInstancedIndirect at an offset", ib, 24, true, 3},
            {"DrawIndexedInstancedIndirect, index buffer shorter than a triangle", shortIb, 0, true, 0},
    };
    const float black[4] = {0, 0, 0, 1};
    for (const Case& c : cases) {
        for (bool trimmed : {true, false}) {
            m_context->ClearRenderTargetView(m_rtv, black);
            if (c.indexBuffer) m_context->IASetIndexBuffer(c.indexBuffer, FORMAT_R32_UINT, c.indexOffset);
            m_context->SetDrawsRasterized(false);
            m_context->SetUnrasterizedDrawsTrimmed(trimmed);
            // The query encloses the draw alone, so neither the clear before it nor the read-back
            // after it can add to the count.
            beginQuery(kVertexInvocations, query);
            if (c.indexed)
                m_context->DrawIndexedInstancedIndirect(arguments, 0);
            else
                m_context->DrawInstancedIndirect(arguments, 0);
            endQuery(kVertexInvocations);
            // Both switches go back before the results are read, so every pass of the loop begins
            // from the same state.
            m_context->SetUnrasterizedDrawsTrimmed(false);
            m_context->SetDrawsRasterized(true);
            uint32_t invocations = 0;
            // Asking for the query result waits until the GPU has finished, so no polling is
            // needed.
            queryResult(query, kQueryResult, &invocations);
            if (trimmed) {
                EXPECT_EQ(invocations, c.trimmedInvocations) << c.name;
            } else if (c.indexBuffer != shortIb.Get()) {
                // Four instances of 90 vertices make 360. The 90 indices are all different, so
                // reuse of already transformed vertices cannot lower the count. The short index
                // buffer is left out, since it does not hold the indices an untrimmed draw asks
                // for.
                EXPECT_GE(invocations, 4u * 90u) << c.name << " untrimmed";
            }
            EXPECT_TRUE(Near(Read(m_target), kSize, 32, 32, {0, 0, 0, 255})) << c.name << ": pixels drawn";
        }
    }
    // Rasterized, the same indirect draw with trimming asked for covers the frame.
    m_context->SetUnrasterizedDrawsTrimmed(true);
    // Rasterization is on again, so the draw must run whole. The loop left this pixel black, so
    // the blue can come from this draw alone.
    m_context->DrawInstancedIndirect(arguments, 0);
    m_context->SetUnrasterizedDrawsTrimmed(false);
    EXPECT_TRUE(Near(Read(m_target), kSize, 32, 32, {0, 0, 255, 255}));
}

TEST_F(GpuDrawTest, IndirectIndexedDrawReadsFromTheIndexBufferOffset)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    // Indices 3, 3 lead a triangle 0, 1, 2: whichever way the two are passed
    // over (index buffer offset, first index, or both), the top-left
    // triangle is drawn; reading from byte 0 draws nothing.
    const uint16_t indices16[] = {3, 3, 0, 1, 2};
    const uint32_t indices32[] = {3, 3, 0, 1, 2};
    Ref<Buffer> ib16 = MakeBuffer(indices16, sizeof(indices16), BIND_INDEX_BUFFER);
    Ref<Buffer> ib32 = MakeBuffer(indices32, sizeof(indices32), BIND_INDEX_BUFFER);
    // The offset and the first index together always skip two indices: 4 / 2 + 0, 2 / 2 + 1, 8 / 4
    // + 0 and 0 / 4 + 2. Two cases also place the arguments away from the start of their buffer.
    struct Case {
        Format format;
        uint32_t indexOffset;    // bytes
        uint32_t firstIndex;     // in the arguments
        uint32_t argumentsAt;    // bytes into the argument buffer
    } cases[] = {
        {FORMAT_R16_UINT, 4, 0, 0},
        {FORMAT_R16_UINT, 2, 1, 8},
        {FORMAT_R32_UINT, 8, 0, 4},
        {FORMAT_R32_UINT, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // Eight words leave room for five arguments at the largest position used, byte 8, where
        // they take words 2 to 6. The words not set stay 0, which gives base vertex 0 and first
        // instance 0.
        uint32_t words[8] = {};
        // The position is in bytes, so dividing by 4 gives the word index.
        uint32_t* args = words + c.argumentsAt / 4;
        args[0] = 3;            // index count
        args[1] = 1;            // instances
        args[2] = c.firstIndex; // first index
        BufferDesc desc;
        desc.ByteWidth = sizeof(words);
        desc.MiscFlags = RESOURCE_MISC_DRAWINDIRECT_ARGS;
        SubresourceData init{words, 0, 0};
        Ref<Buffer> arguments;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &init, arguments.Put()), S_OK);
        const float black[4] = {0, 0, 0, 1};
        m_context->ClearRenderTargetView(m_rtv, black);
        m_context->IASetIndexBuffer(c.format == FORMAT_R16_UINT ? ib16 : ib32, c.format, c.indexOffset);
        m_context->DrawIndexedInstancedIndirect(arguments, c.argumentsAt);
        std::vector<uint8_t> image = Read(m_target);
        EXPECT_TRUE(Near(image, kSize, 1, 1, {255, 0, 0, 255})) << c.format << " offset " << c.indexOffset;
        EXPECT_TRUE(Near(image, kSize, 10, 40, {255, 0, 0, 255})) << c.format << " offset " << c.indexOffset;
        EXPECT_TRUE(Near(image, kSize, 62, 62, {0, 0, 0, 255})) << c.format << " offset " << c.indexOffset;
        // The arguments themselves are left as they were.
        uint32_t after[8] = {};
        // Reads the buffer back after the draw. A backend that folds the index buffer offset into
        // the first index must do so on a copy, since the application may use the same arguments
        // again.
        std::vector<uint32_t> read = ReadBuffer<uint32_t>(arguments);
        std::copy(read.begin(), read.end(), after);
        EXPECT_EQ(0, std::memcmp(after, words, sizeof(words)));
    }
}

// Three bytes is one and a half 16-bit indices, an offset that no first index can express. The
// draw must be dropped with a logged message and leave the target untouched.
TEST_F(GpuDrawTest, IndirectIndexedDrawRefusesAnOffsetBetweenIndices)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    const uint16_t indices[] = {0, 1, 2, 3};
    Ref<Buffer> ib = MakeBuffer(indices, sizeof(indices), BIND_INDEX_BUFFER);
    const uint32_t words[5] = {3, 1, 0, 0, 0};
    BufferDesc desc;
    desc.ByteWidth = sizeof(words);
    desc.MiscFlags = RESOURCE_MISC_DRAWINDIRECT_ARGS;
    SubresourceData init{words, 0, 0};
    Ref<Buffer> arguments;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &init, arguments.Put()), S_OK);
    // Static because the hook is a lambda without captures and so cannot reach ordinary locals. It
    // outlives the test body, hence the clear before use when the test is repeated.
    static std::string s_messages;
    s_messages.clear();
    // Installed before the index buffer is bound, so the message is caught whether binding or
    // drawing reports it. No ASSERT stands between here and the restore, so the previous hook is
    // put back on every path.
    GpuLogHook previous = SetGpuLogHook([](int, const char* message) { s_messages += message; });
    m_context->IASetIndexBuffer(ib, FORMAT_R16_UINT, 3);
    m_context->DrawIndexedInstancedIndirect(arguments, 0);
    SetGpuLogHook(previous);
    EXPECT_NE(s_messages.find("not a multiple of the index size"), std::string::npos) << s_messages;
    // A triangle drawn from any whole-index start would need to leave this pixel alone to pass;
    // the draw from index 0 would turn it red.
    EXPECT_TRUE(Near(Read(m_target), kSize, 1, 1, {0, 0, 0, 255}));
}

namespace {

// The shared full-screen draw covers the target, uv (0, 0) at the top left.
TEST_F(GpuDrawTest, FullScreenDrawCoversTheTargetTopLeftFirst)
{
    DrawFullScreen("float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target"
                   " { return float4(uv.x, uv.y, 0.25, 1); }",
                   kSize, kSize);
    const std::vector<uint8_t> image = Read(m_target);
    // Coordinates are taken at pixel centres: 0.5 / 64 * 255 is about 2 and 63.5 / 64 * 255 about
    // 253. The constant 0.25 gives 64 in blue. Red grows to the right and green downwards, so a
    // flip on either axis swaps the expected values.
    EXPECT_TRUE(Near(image, kSize, 0, 0, {2, 2, 64, 255}));
    EXPECT_TRUE(Near(image, kSize, 63, 0, {253, 2, 64, 255}));
    EXPECT_TRUE(Near(image, kSize, 0, 63, {2, 253, 64, 255}));
    EXPECT_TRUE(MatchesGolden("golden/full-screen-uv", image, kSize, kSize));
}

} // namespace

// Clears of targets that are bound as outputs go through the outputs'
// framebuffer; each must still clear its own target only, also when the last
// program left the target's draw buffer off, and a bound read-only depth view
// is cleared as any other.
TEST_F(GpuDrawTest, ClearsOfBoundTargetsClearThoseTargetsOnly)
{
    UseLayout(false);
    Ref<Buffer> vb = MakeBuffer(kTopLeft, sizeof(kTopLeft), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    // Nothing clears this texture on creation, so its pixels are not compared until the first
    // clear below.
    Ref<Texture2D> second = MakeTarget(kSize, kSize);
    Ref<RenderTargetView> secondView;
    ASSERT_EQ(m_device->CreateRenderTargetView(second, nullptr, secondView.Put()), S_OK);
    Ref<Texture2D> depth = MakeDepth();
    Ref<DepthStencilView> dsv, readOnly;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, dsv.Put()), S_OK);
    DepthStencilViewDesc readOnlyDesc;
    readOnlyDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    readOnlyDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    // Draws through this view may test depth but not write it. Clearing through it is still
    // expected to work.
    readOnlyDesc.Flags = DSV_READ_ONLY_DEPTH;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, &readOnlyDesc, readOnly.Put()), S_OK);
    RenderTargetView* both[] = {m_rtv, secondView};
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1}, black[4] = {0, 0, 0, 1};

    // Bound before any draw: the second target alone turns white.
    m_context->OMSetRenderTargets(2, both, dsv);
    m_context->ClearRenderTargetView(secondView, white);
    EXPECT_TRUE(Near(Read(second), kSize, 40, 40, {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Read(m_target), kSize, 40, 40, {0, 0, 0, 255}));

    // The pixel shader writes the first target only; the second still clears.
    m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
    // Depth was just cleared to 1, so the triangle at 0.5 passes. The draw makes a shader with a
    // single output the last program used while two targets are bound.
    m_context->Draw(3, 0);
    m_context->ClearRenderTargetView(secondView, green);
    EXPECT_TRUE(Near(Read(second), kSize, 2, 2, {0, 255, 0, 255}));
    // The first target keeps its triangle, so the green clear went to the second one alone.
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 0, 0, 255}));

    // A depth cleared nearer than the triangle hides it, cleared far shows it;
    // the same through a bound read-only view.
    struct Case {
        // The triangle sits at depth 0.5 and the default test is LESS, so a clear to 0.25 hides it
        // and a clear to 1 shows it.
        DepthStencilView* view;
        float depth;
        bool drawn;
    } cases[] = {{dsv, 0.25f, false}, {dsv, 1.0f, true}, {readOnly, 0.25f, false}, {readOnly, 1.0f, true}};
    for (const Case& c : cases) {
        m_context->OMSetRenderTargets(2, both, c.view);
        // Removes the triangle drawn by an earlier case, which would otherwise pass for a visible
        // one.
        m_context->ClearRenderTargetView(m_rtv, black);
        // The last case is the telling one for the read-only view: were its clear ignored, a depth
        // of 0.25 or 0.5 would remain and the triangle at 0.5 would fail the test.
        m_context->ClearDepthStencilView(c.view, CLEAR_DEPTH, c.depth, 0);
        m_context->Draw(3, 0);
        const std::vector<uint8_t> image = Read(m_target);
        EXPECT_TRUE(c.drawn ? Near(image, kSize, 2, 2, {255, 0, 0, 255}) : Near(image, kSize, 2, 2, {0, 0, 0, 255}))
            << "depth " << c.depth << (c.view == readOnly ? " through the read-only view" : "");
    }
}

// SetHiddenFaces names faces that the caller expects to be unseen. They may be skipped only where
// the states are those of opaque geometry: a depth view bound, depth tested with LESS or
// LESS_EQUAL and written, no blending and no discard. The cases start from such a state and change
// one condition at a time.
TEST_F(GpuDrawTest, HiddenFacesAreLeftOutOnlyWhereTheStatesCannotShowThem)
{
    UseLayout(false);
    // Counter-clockwise on screen: Direct3D's back face.
    const Vertex ccw[] = {kTopLeft[0], kTopLeft[2], kTopLeft[1]};
    Ref<Buffer> vb = MakeBuffer(ccw, sizeof(ccw), BIND_VERTEX_BUFFER);
    SetVertices(vb);
    Ref<Texture2D> depth = MakeDepth();
    Ref<DepthStencilView> dsv;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, dsv.Put()), S_OK);
    // Culling is off in every state made here, so if the triangle disappears, the hint removed it
    // and not the rasterizer state.
    auto rasterizer = [&](bool frontCounterClockwise, FillMode fill) {
        RasterizerDesc desc;
        desc.CullMode = CULL_NONE;
        desc.FillMode = fill;
        desc.FrontCounterClockwise = frontCounterClockwise;
        Ref<RasterizerState> state;
        EXPECT_EQ(m_device->CreateRasterizerState(&desc, state.Put()), S_OK);
        return state;
    };
    // Covers the three depth settings that decide whether the hint applies: the test, the write
    // and the comparison.
    auto depthState = [&](bool test, bool write, ComparisonFunc func) {
        DepthStencilDesc desc;
        desc.DepthEnable = test;
        desc.DepthWriteMask = write ? DEPTH_WRITE_MASK_ALL : DEPTH_WRITE_MASK_ZERO;
        desc.DepthFunc = func;
        Ref<DepthStencilState> state;
        EXPECT_EQ(m_device->CreateDepthStencilState(&desc, state.Put()), S_OK);
        return state;
    };
    BlendDesc blendDesc;
    // Adding red to the cleared black still gives red, so the blended case can share the expected
    // colour with the others.
    blendDesc.RenderTarget[0].BlendEnable = true;
    blendDesc.RenderTarget[0].SrcBlend = BLEND_ONE;
    blendDesc.RenderTarget[0].DestBlend = BLEND_ONE;
    Ref<BlendState> additive;
    ASSERT_EQ(m_device->CreateBlendState(&blendDesc, additive.Put()), S_OK);
    // Keeps every fragment, but may discard.
    const std::vector<uint8_t> discardBlob = HlslBlob(STAGE_PIXEL, ReadTestEffect("colour-may-discard.hlsl"));
    Ref<PixelShader> discarding;
    ASSERT_EQ(m_device->CreatePixelShader(discardBlob.data(), discardBlob.size(), discarding.Put()), S_OK);

    const Ref<RasterizerState> plain = rasterizer(false, FILL_SOLID);
    const Ref<DepthStencilState> opaque = depthState(true, true, COMPARISON_LESS_EQUAL);
    // The hidden member is the hint given, and drawn tells whether the triangle must still appear.
    // The entries hold references, so the states created inline in the table live as long as it
    // does.
    const struct {
        const char* what;
        CullMode hidden;
        bool depthView;
        Ref<DepthStencilState> depth;
        Ref<RasterizerState> raster;
        bool blend, discard;
        bool drawn;
    } cases[] = {
        {"opaque, depth tested and written", CULL_BACK, true, opaque, plain, false, false, false},
        {"the depth test less", CULL_BACK, true, depthState(true, true, COMPARISON_LESS), plain, false, false, false},
        {"named by the default winding whatever the state's",
         CULL_BACK, true, opaque, rasterizer(true, FILL_SOLID), false, false, false},
        {"the other faces hidden", CULL_FRONT, true, opaque, plain, false, false, true},
        {"none hidden", CULL_NONE, true, opaque, plain, false, false, true},
        {"no depth view", CULL_BACK, false, opaque, plain, false, false, true},
        {"no depth test", CULL_BACK, true, depthState(false, true, COMPARISON_LESS_EQUAL), plain, false, false, true},
        {"depth not written", CULL_BACK, true, depthState(true, false, COMPARISON_LESS_EQUAL), plain, false, false,
         true},
        {"the depth test always", CULL_BACK, true, depthState(true, true, COMPARISON_ALWAYS), plain, false, false,
         true},
        {"blending", CULL_BACK, true, opaque, plain, true, false, true},
        {"a program that may discard", CULL_BACK, true, opaque, plain, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float black[4] = {0, 0, 0, 1};
        m_context->ClearRenderTargetView(m_rtv, black);
        // Needed for each case: a depth of 0.5 left by an earlier draw would make the LESS
        // comparison fail and hide the triangle for the wrong reason.
        m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
        RenderTargetView* rtvs[] = {m_rtv};
        m_context->OMSetRenderTargets(1, rtvs, c.depthView ? dsv.Get() : nullptr);
        m_context->OMSetDepthStencilState(c.depth, 0);
        m_context->OMSetBlendState(c.blend ? additive.Get() : nullptr, nullptr, 0xFFFFFFFFu);
        m_context->RSSetState(c.raster);
        m_context->PSSetShader(c.discard ? discarding.Get() : m_ps.Get());
        // The hint persists on the context, so it is set just before the draw and withdrawn
        // straight after, keeping it away from the read-back and the next case.
        m_context->SetHiddenFaces(c.hidden);
        m_context->Draw(3, 0);
        m_context->SetHiddenFaces(CULL_NONE);
        const std::vector<uint8_t> image = Read(m_target);
        EXPECT_TRUE(c.drawn ? Near(image, kSize, 2, 2, {255, 0, 0, 255}) : Near(image, kSize, 2, 2, {0, 0, 0, 255}));
    }
    // Once the hint is gone, the same face draws again.
    m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    // The last case left the opaque depth state and the depth view bound, so with the normal
    // shader and the plain rasterizer state this matches the first case, which draws nothing. The
    // withdrawn hint is the one difference.
    m_context->PSSetShader(m_ps);
    m_context->RSSetState(plain);
    m_context->ClearRenderTargetView(m_rtv, std::array<float, 4>{0, 0, 0, 1}.data());
    m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(m_target), kSize, 2, 2, {255, 0, 0, 255}));
}
