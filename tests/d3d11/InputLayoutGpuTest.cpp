// Input layouts: one per vertex layout and pass signature, made on first
// request and kept by the shader; refusals of unfit or oversized element
// tables; the cache key keeps the whole signature address; a draw through
// a pass with its layout.
#include "ShaderTestSupport.h"

#include "platform/gpu/InputLayout.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <sys/mman.h>

#include <vector>

using namespace TessTest;
using D3D11::InputLayout;
using D3D11::Shader;
using D3D11::ShaderTechnique;
using Tessarine::Fwd::VertexStream;

namespace {

// Plain reads only a position, while Textured also reads TEXCOORD0, so the two passes have
// different input signatures: a position-only table fits the first and not the second. SetUp picks
// the passes by index, so their order in this text matters.
const char* kTwoPasses = R"(
struct VSOut { float4 Pos : SV_Position; float4 Colour : COLOR0; };
VSOut VS(float3 p : POSITION) { VSOut o; o.Pos = float4(p, 1); o.Colour = float4(1, 0, 0, 1); return o; }
VSOut VT(float3 p : POSITION, float2 uv : TEXCOORD0)
{
    VSOut o; o.Pos = float4(p, 1); o.Colour = float4(uv, 0, 1); return o;
}
float4 PS(VSOut i) : SV_Target { return i.Colour; }
technique11 Draw
{
    pass Plain { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
    pass Textured { SetVertexShader(CompileShader(vs_5_0, VT())); SetPixelShader(CompileShader(ps_5_0, PS())); }
}
)";

// Builds one table entry. The semantic pointer is stored as given, so it must outlive the entry;
// the tests pass string literals. The stride of 20 is one vertex of 12 position bytes followed by
// 8 uv bytes.
VertexStream Stream(const char* semantic, Gpu::Format format, uint32_t offset, uint32_t index = 0)
{
    VertexStream s;
    s.m_element.SemanticName = semantic;
    s.m_element.SemanticIndex = index;
    s.m_element.Format = format;
    s.m_element.AlignedByteOffset = offset;
    s.m_stride = 20;
    return s;
}

class InputLayoutGpuTest : public ShaderGpuFixture {
protected:
    // A fatal assertion here ends SetUp, and gtest then skips the test body, so the tests can use
    // m_shader and both pass records unchecked.
    void SetUp() override
    {
        ShaderGpuFixture::SetUp();
        m_shader = Make(kTwoPasses);
        ASSERT_TRUE(m_shader);
        ShaderTechnique* technique = m_shader->GetTechnique("Draw");
        ASSERT_NE(technique, nullptr);
        // The copied records carry the signature's address and size. Passing the same address on
        // each request is what lets the shader find its cached layout again.
        m_plain = technique->GetPasses()[0];
        m_textured = technique->GetPasses()[1];
    }
    void TearDown() override
    {
        // The fixture's members outlive TearDown, so without this reset the shader would be let go
        // only after the base fixture's teardown had run.
        m_shader.Reset();
        ShaderGpuFixture::TearDown();
    }

    // Takes the element count from the table itself, so a table of 65 entries really asks for 65
    // elements.
    InputLayout* Get(const std::vector<VertexStream>& streams, const ShaderTechnique::PassRecord& pass)
    {
        return m_shader->GetInputLayout(streams.data(), uint32_t(streams.size()), pass.m_inputSignature,
                                        pass.m_inputSignatureSize);
    }

    Ref<D3D11::Shader> m_shader;
    ShaderTechnique::PassRecord m_plain, m_textured;
};

TEST_F(InputLayoutGpuTest, OneLayoutPerVertexLayoutAndPass)
{
    const std::vector<VertexStream> table = {Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0),
                                             Stream("TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 12)};
    InputLayout* first = Get(table, m_textured);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetLayout(), nullptr);
    // An equal request returns the same object, and the count below shows that no second entry was
    // made.
    EXPECT_EQ(Get(table, m_textured), first);
    EXPECT_EQ(m_shader->GetInputLayoutCount(), 1u);
    ASSERT_EQ(first->GetElements().GetCount(), 2);
    // Both sides are char pointers, which gtest compares by address, so this checks that the
    // layout keeps the caller's name pointer and not a copy of the text.
    EXPECT_EQ(first->GetElements()[1].SemanticName, table[1].m_element.SemanticName) << "names are the caller's";

    // Offsets (and input slots) are not part of the key.
    std::vector<VertexStream> moved = table;
    // The layout returned for this table is still the first one, so it describes the uv at offset
    // 12 and not at 16.
    moved[1].m_element.AlignedByteOffset = 16;
    moved[1].m_element.InputSlot = 1;
    EXPECT_EQ(Get(moved, m_textured), first);
    // A format is.
    std::vector<VertexStream> wider = table;
    // Four floats still fit the shader's float2 input, so this request succeeds and must make a
    // layout of its own.
    wider[1].m_element.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
    InputLayout* other = Get(wider, m_textured);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // So is the pass.
    InputLayout* plain = Get(table, m_plain);
    // The plain pass does not read TEXCOORD. Direct3D accepts elements that the signature does not
    // use, so the same table fits both passes.
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, first);
    // The three are the table with Textured, the wider table with Textured and the table with
    // Plain. The repeated and the moved requests added nothing.
    EXPECT_EQ(m_shader->GetInputLayoutCount(), 3u);
}

TEST_F(InputLayoutGpuTest, UnfitTablesAreRefusedOnEveryCall)
{
    LogCapture log;
    const std::vector<VertexStream> positionOnly = {Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0)};
    EXPECT_EQ(Get(positionOnly, m_textured), nullptr);
    // A refusal is not cached: the second call tries again and logs again, which gives two
    // messages and a layout count of 0.
    EXPECT_EQ(Get(positionOnly, m_textured), nullptr);
    EXPECT_EQ(CountMessage(log, "Error: invalid input layout for shader."), 2u);
    EXPECT_TRUE(HasRecord(log, 1, "", "Error: invalid input layout for shader."));
    EXPECT_EQ(m_shader->GetInputLayoutCount(), 0u);
    EXPECT_NE(Get(positionOnly, m_plain), nullptr) << "the plain pass reads only the position";

    // Semantics match without regard to case, as in Direct3D.
    const std::vector<VertexStream> lower = {Stream("position", Gpu::FORMAT_R32G32B32_FLOAT, 0),
                                             Stream("texcoord", Gpu::FORMAT_R32G32_FLOAT, 12)};
    EXPECT_NE(Get(lower, m_textured), nullptr);

    // More elements than a layout holds are refused before anything is read.
    log.Clear();
    // One element over the limit of 64. These duplicates would be unfit anyway, so the logged
    // condition is what shows that the count check refused them.
    std::vector<VertexStream> many(65, Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0));
    EXPECT_EQ(Get(many, m_plain), nullptr);
    EXPECT_TRUE(HasRecord(log, 2, "count <= 64", "Error: too many input elements for shader."));
    // 64 pass the cache; this device makes layouts of at most 32 elements.
    log.Clear();
    many.resize(64);
    // Distinct semantic indices remove the duplicates, and POSITION0 still serves the plain pass,
    // so the number of elements is what the device has left to refuse.
    for (uint32_t i = 0; i < 64; ++i) many[i].m_element.SemanticIndex = i;
    EXPECT_EQ(Get(many, m_plain), nullptr);
    EXPECT_EQ(CountMessage(log, "Error: too many input elements for shader."), 0u);
    EXPECT_TRUE(HasRecord(log, 1, "", "Error: invalid input layout for shader."));
}

// Two copies of a pass signature whose addresses differ only above the low
// 32 bits must not share a cache entry.
TEST_F(InputLayoutGpuTest, SignaturesFourGigabytesApartGetTheirOwnLayouts)
{
    // Each copy gets one page of its own, so a signature has to fit in 4096 bytes.
    const size_t page = 4096;
    ASSERT_LE(m_textured.m_inputSignatureSize, page);
    void* low = nullptr;
    void* high = nullptr;
    // Tries up to 96 bases, 2^40 bytes apart, until both halves of a pair are mapped; a non-null
    // high ends the search.
    for (uintptr_t base = 0x100000000000ull; base < 0x700000000000ull && !high; base += 0x10000000000ull) {
        // MAP_FIXED_NOREPLACE fails where something is already mapped instead of replacing it.
        // Kernels that don't know the flag take the address as a hint and may map elsewhere, so
        // the result is compared with the base as well.
        low = mmap(reinterpret_cast<void*>(base), page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (low == MAP_FAILED || low != reinterpret_cast<void*>(base)) {
            if (low != MAP_FAILED) munmap(low, page);
            low = nullptr;
            continue;
        }
        // With base 0x100000000000 the partner is 0x100100000000: the low 32 bits of both are
        // zero.
        high = mmap(reinterpret_cast<void*>(base + 0x100000000ull), page, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (high == MAP_FAILED || high != reinterpret_cast<void*>(base + 0x100000000ull)) {
            if (high != MAP_FAILED) munmap(high, page);
            // Half a pair is useless, so the low page is given back too, and both pointers return
            // to null so that the loop goes on.
            munmap(low, page);
            low = high = nullptr;
        }
    }
    ASSERT_TRUE(low && high) << "no free address pair";
    // The copies hold different signatures, and the table fits both. A key cut to 32 bits would
    // hand the plain layout to the second request.
    std::memcpy(low, m_plain.m_inputSignature, m_plain.m_inputSignatureSize);
    std::memcpy(high, m_textured.m_inputSignature, m_textured.m_inputSignatureSize);

    const std::vector<VertexStream> table = {Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0),
                                             Stream("TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 12)};
    InputLayout* forLow = m_shader->GetInputLayout(table.data(), 2, low, m_plain.m_inputSignatureSize);
    InputLayout* forHigh = m_shader->GetInputLayout(table.data(), 2, high, m_textured.m_inputSignatureSize);
    ASSERT_NE(forLow, nullptr);
    ASSERT_NE(forHigh, nullptr);
    EXPECT_NE(forLow, forHigh);
    EXPECT_EQ(m_shader->GetInputLayoutCount(), 2u);
    // Once made, the layouts no longer read the signatures.
    munmap(low, page);
    // The shader keeps both layouts until TearDown, so they are released after these pages have
    // gone.
    munmap(high, page);
}

TEST_F(InputLayoutGpuTest, LayoutsRefuseASecondCreationAndReportLeaks)
{
    const Gpu::InputElementDesc element = Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0).m_element;
    LogCapture log;
    auto* layout = new InputLayout();
    // The signature wants TEXCOORD0, which the single element lacks. The failure leaves the object
    // empty, so the next Create on it can still succeed.
    EXPECT_FALSE(layout->Create(&element, 1, m_textured.m_inputSignature, m_textured.m_inputSignatureSize));
    // The "invalid input layout" record of the earlier test therefore comes from the shader's
    // lookup and not from Create.
    EXPECT_TRUE(log.Records().empty()) << "a layout the signature refuses fails without a record";
    ASSERT_TRUE(layout->Create(&element, 1, m_plain.m_inputSignature, m_plain.m_inputSignatureSize));
    EXPECT_FALSE(layout->Create(&element, 1, m_plain.m_inputSignature, m_plain.m_inputSignatureSize));
    EXPECT_TRUE(HasRecord(log, 2, "false", "InputLayout.Create: already created"));

    Gpu::InputLayout* held = layout->GetLayout();
    // The extra reference outlives the owner: the destructor finds one left and reports it, and
    // the release below returns 0 because it was the last.
    held->AddRef();
    EXPECT_EQ(layout->Release(), 0);
    EXPECT_TRUE(HasRecord(log, 2, "numRefs == 0", "InputLayout.Destructor: MemLeak"));
    EXPECT_EQ(held->Release(), 0u);

    // A layout the last draw left bound is unbound by its owner's release, not reported.
    auto* bound = new InputLayout();
    ASSERT_TRUE(bound->Create(&element, 1, m_plain.m_inputSignature, m_plain.m_inputSignatureSize));
    GpuContext()->IASetInputLayout(bound->GetLayout());
    // The leak provoked above left the very record that must be absent below, so the log has to be
    // emptied first.
    log.Clear();
    EXPECT_EQ(bound->Release(), 0);
    EXPECT_FALSE(HasRecord(log, 2, "numRefs == 0", "InputLayout.Destructor: MemLeak"));
}

TEST_F(InputLayoutGpuTest, DrawsThroughEachPassWithItsLayout)
{
    Gpu::Device* device = m_device->GetDevice();
    Gpu::Context* context = Context();
    Gpu::Texture2DDesc targetDesc;
    targetDesc.Width = targetDesc.Height = 16;
    targetDesc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    targetDesc.BindFlags = Gpu::BIND_RENDER_TARGET;
    Gpu::Texture2D* target = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&targetDesc, nullptr, &target), Gpu::S_OK);
    Gpu::RenderTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(target, nullptr, &view), Gpu::S_OK);

    // One triangle covering the target; uv (0, 1) everywhere.
    const float vertices[] = {-1, 3, 0, 0, 1, 3, -1, 0, 0, 1, -1, -1, 0, 0, 1};
    Gpu::BufferDesc bufferDesc;
    // Fifteen floats make 60 bytes, three vertices of 20.
    bufferDesc.ByteWidth = sizeof vertices;
    bufferDesc.BindFlags = Gpu::BIND_VERTEX_BUFFER;
    Gpu::SubresourceData data;
    data.pSysMem = vertices;
    Gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(&bufferDesc, &data, &buffer), Gpu::S_OK);

    const VertexStream streams[] = {Stream("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0),
                                    Stream("TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 12)};
    // The stride must agree with the one in Stream, because the layout holds only offsets and the
    // step between vertices comes from this binding.
    const uint32_t stride = 20, offset = 0;
    context->OMSetRenderTargets(1, &view, nullptr);
    Gpu::Viewport viewport;
    viewport.Width = viewport.Height = 16;
    context->RSSetViewports(1, &viewport);
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    // The vertices run (-1, 3), (3, -1), (-1, -1), which is clockwise, the front face under
    // Direct3D's default culling. The long edge passes through the corner (1, 1), so the whole
    // target is covered.
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    // Pass i draws its own colour: the second pass wins.
    EXPECT_EQ(DrawTechnique(*m_shader, "Draw", streams, 2, 3), 2u);

    // A staging texture can't have bind flags, so they are cleared. Size and format stay as they
    // are because CopyResource needs them to match.
    targetDesc.Usage = Gpu::USAGE_STAGING;
    targetDesc.BindFlags = 0;
    targetDesc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&targetDesc, nullptr, &staging), Gpu::S_OK);
    context->CopyResource(staging, target);
    Gpu::MappedSubresource mapped;
    // Without the do-not-wait flag, Map blocks until the GPU has finished the copy.
    ASSERT_EQ(context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    // The texel at (8, 8). Rows are stepped by RowPitch, which may be larger than the 64 bytes of
    // 16 pixels.
    const uint8_t* texel = static_cast<const uint8_t*>(mapped.pData) + 8 * mapped.RowPitch + 8 * 4;
    // Textured writes (u, v, 0, 1), which is 0, 255, 0, 255 here. Plain alone would have left 255,
    // 0, 0, 255.
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[1], 255);
    EXPECT_EQ(texel[2], 0);
    EXPECT_EQ(texel[3], 255);
    context->Unmap(staging, 0);
    // Unbinds the view and the buffer before their references are given back.
    context->ClearState();
    staging->Release();
    buffer->Release();
    view->Release();
    target->Release();
}

} // namespace
