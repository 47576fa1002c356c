// Shader parameters: each setter writes its own kind of variable in the
// effect's layout and leaves variables of other kinds alone, silently.
#include "ShaderTestSupport.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector4.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/gpu/StateObjects.h"

#include <array>

using namespace TessTest;
using D3D11::ShaderParam;
using Tessarine::Core::Matrix44;

namespace {

// Compiles two small HLSL effects and drives their variables through ShaderParam, then reads the
// result back from the effect variable underneath, so the checks do not rest on return codes
// alone. Value tests compare raw bytes or converted floats, and resource tests compare the bound
// object by pointer. Fixture tests start from a freshly compiled effect, which is why the initial
// values written in the source can serve as expected values. Parameters are looked up by name, so
// the strings in the tests must match the names declared in the effect source.
const char* kValues = R"(
float F = 7;
int I;
uint U;
bool B;
int3 I3 = { 9, 9, 9 };
uint2 U2;
uint3 U3;
float2 F2;
float3 F3;
float4 F4 = { 9, 9, 9, 9 };
float4 Arr4[2];
float4x4 M;
float4x4 MA[2];
float FA[3];
float T16[16];
Texture2D Tex;
BlendState Blend { BlendEnable[0] = TRUE; };
RWStructuredBuffer<float4> Out;
[numthreads(1, 1, 1)] void CS()
{
    Out[0] = F + I + U + B + I3.x + U2.x + U3.x + F2.x + F3.x + F4 + Arr4[1] + M[0] + MA[1][0] + FA[2] + T16[15]
           + Tex.Load(int3(0, 0, 0));
}
technique11 T { pass { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)";

class ShaderParamGpuTest : public ShaderGpuFixture {
protected:
    // The base class has to run first because it provides the device that compiling the effect
    // relies on. A fatal failure here makes GoogleTest skip the test body, so the tests can use
    // m_shader without checking it.
    void SetUp() override
    {
        ShaderGpuFixture::SetUp();
        m_shader = Make(kValues);
        ASSERT_TRUE(m_shader);
    }
    void TearDown() override
    {
        // The shader goes before the base class tears down the device it was made on.
        m_shader.Reset();
        ShaderGpuFixture::TearDown();
    }

    // EXPECT is used because the ASSERT macros need a function returning void. A wrong name is
    // therefore reported with the name itself, and the null pointer still goes back to the caller.
    ShaderParam* P(const char* name)
    {
        ShaderParam* p = m_shader->GetParamByName(name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    // Copies the first N * 4 bytes of the variable with no conversion, so a float would come back
    // as its bit pattern. N must fit the variable: 3 words is the whole of I3.
    template <size_t N>
    std::array<uint32_t, N> Words(const char* name)
    {
        std::array<uint32_t, N> words{};
        EXPECT_EQ(P(name)->GetVariable()->GetRawValue(words.data(), 0, N * 4), Gpu::S_OK) << name;
        return words;
    }
    // Also a raw copy, so it suits variables stored as tightly packed floats. For float arrays
    // with padding between elements the tests use GetFloatArray instead.
    template <size_t N>
    std::array<float, N> Floats(const char* name)
    {
        std::array<float, N> values{};
        EXPECT_EQ(P(name)->GetVariable()->GetRawValue(values.data(), 0, N * 4), Gpu::S_OK) << name;
        return values;
    }

    Ref<D3D11::Shader> m_shader;
};

TEST_F(ShaderParamGpuTest, ScalarAndVectorSettersWriteTheirComponents)
{
    EXPECT_EQ(P("F")->SetFloat(2.5f), Gpu::S_OK);
    EXPECT_EQ(P("I")->SetInt(-12), Gpu::S_OK);
    // This value is above the int range and a 32-bit float cannot hold it exactly, so an exact
    // read-back rules out a detour through either type.
    EXPECT_EQ(P("U")->SetUInt(0xFFFFFFFEu), Gpu::S_OK);
    EXPECT_EQ(P("B")->SetBool(true), Gpu::S_OK);
    // Only 640 and 480 are kept. I3 starts as 9, 9, 9, so the 1 read back below must have been
    // written by the setter, and neither 7 arrives.
    EXPECT_EQ(P("I3")->SetUInt2WithOnes(640, 480, 7, 7), Gpu::S_OK);
    EXPECT_EQ(P("U2")->SetUInt2(3, 0x80000000u), Gpu::S_OK);
    EXPECT_EQ(P("U3")->SetUInt3(4, 5, 6), Gpu::S_OK);
    const float two[2] = {1.5f, -2};
    EXPECT_EQ(P("F2")->SetFloat2(two), Gpu::S_OK);
    const float three[3] = {1, 2, 3};
    // F4 starts with 9 in every component, so a w of 0 shows that the setter wrote it and did not
    // leave it alone.
    EXPECT_EQ(P("F4")->SetFloat3(three), Gpu::S_OK);

    EXPECT_EQ(Floats<1>("F")[0], 2.5f);
    EXPECT_EQ(int32_t(Words<1>("I")[0]), -12);
    EXPECT_EQ(Words<1>("U")[0], 0xFFFFFFFEu);
    // Only non-zero is required, so the test does not depend on which bit pattern stands for true.
    EXPECT_NE(Words<1>("B")[0], 0u);
    // The extra parentheses keep the comma in the std::array template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((Words<3>("I3")), (std::array<uint32_t, 3>{640, 480, 1})) << "the third component is 1, not z";
    EXPECT_EQ((Words<2>("U2")), (std::array<uint32_t, 2>{3, 0x80000000u}));
    EXPECT_EQ((Words<3>("U3")), (std::array<uint32_t, 3>{4, 5, 6}));
    EXPECT_EQ((Floats<2>("F2")), (std::array<float, 2>{1.5f, -2}));
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{1, 2, 3, 0})) << "a float3 on a float4 writes w = 0";

    EXPECT_EQ(P("I3")->SetInt3(-1, -2, -3), Gpu::S_OK);
    // Negative integers are compared as two's complement words: -1 is 0xFFFFFFFF and -3 is
    // 0xFFFFFFFD.
    EXPECT_EQ((Words<3>("I3")), (std::array<uint32_t, 3>{0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu}));

    // The three four-float forms and the colour write all four components.
    const float four[4] = {1, 2, 3, 4};
    // Each of the following four writes uses different numbers, so no check can pass on values
    // left by the write before it.
    EXPECT_EQ(P("F4")->SetFloat4(four), Gpu::S_OK);
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(P("F4")->SetFloat4(Tessarine::Core::Vector4(5, 6, 7, 8)), Gpu::S_OK);
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(P("F4")->SetFloat4(Tessarine::Core::Quaternion(0.5f, 0.25f, 0.125f, 1)), Gpu::S_OK);
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_EQ(P("F4")->SetColour(Tessarine::Core::Colour(0.1f, 0.2f, 0.3f, 0.4f)), Gpu::S_OK);
    // Exact equality holds because the floats are stored as given; rounding through 8-bit channels
    // would turn 0.1 into 26 / 255, about 0.102.
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(ShaderParamGpuTest, ArraysMatricesTablesAndRawValues)
{
    const float groups[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in groups of four floats, so 2 covers all 8 values. A float4 fills a whole
    // 16-byte register, which leaves no gaps and lets the raw read below see them in sequence.
    EXPECT_EQ(P("Arr4")->SetFloat4Array(groups, 2), Gpu::S_OK);
    EXPECT_EQ((Floats<8>("Arr4")), (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Integers convert to the variable's scalar type.
    const int32_t ints[3] = {-1, 0, 5};
    EXPECT_EQ(P("FA")->SetIntArray(ints, 3), Gpu::S_OK);
    float fa[3] = {};
    // Elements of a float array in a constant buffer each start a new 16-byte register, so a raw
    // read of 12 bytes would reach only FA[0]. GetFloatArray steps over the padding.
    ASSERT_EQ(P("FA")->GetVariable()->GetFloatArray(fa, 0, 3), Gpu::S_OK);
    EXPECT_EQ(fa[0], -1.0f);
    EXPECT_EQ(fa[2], 5.0f);

    ShaderParam::FloatTable16 table{};
    // A recognisable non-zero word makes a shift visible: if it were copied as a value, T16[0]
    // would not be 1 and T16[15] would hold 15.
    table.m_word = 0xDEADBEEF;
    for (int i = 0; i < 16; ++i) table.m_values[i] = float(i + 1);
    EXPECT_EQ(P("T16")->SetFloatTable16(&table), Gpu::S_OK);
    float t16[16] = {};
    ASSERT_EQ(P("T16")->GetVariable()->GetFloatArray(t16, 0, 16), Gpu::S_OK);
    EXPECT_EQ(t16[0], 1.0f) << "the leading word is not a value";
    EXPECT_EQ(t16[15], 16.0f);

    Matrix44 m;
    // Sixteen different values make a transposed result show up: element 1 would come back as 4.
    for (int i = 0; i < 16; ++i) m.Element(i) = float(i);
    EXPECT_EQ(P("M")->SetMatrix(m), Gpu::S_OK);
    float back[16] = {};
    ASSERT_EQ(P("M")->GetVariable()->GetMatrix(back), Gpu::S_OK);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], float(i)) << i;
    Matrix44 pair[2];
    pair[1].m[3][0] = 42;
    EXPECT_EQ(P("MA")->SetMatrixArray(pair, 2), Gpu::S_OK);
    auto ma = Floats<32>("MA");
    // Column-major storage: element (3, 0) of the second matrix is word 16 + 3.
    EXPECT_EQ(ma[16 + 3], 42.0f);

    const float raw[4] = {9, 8, 7, 6};
    EXPECT_EQ(P("F4")->SetRawValue(raw, 16), Gpu::S_OK);
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{9, 8, 7, 6}));
    // F3 holds 12 bytes, so a 16-byte write would run 4 bytes past its end and has to be refused.
    EXPECT_NE(P("F3")->SetRawValue(raw, 16), Gpu::S_OK) << "raw writes stay inside the variable";
}

// Values meet resources, scalars meet vectors and matrices, and states meet textures. A scalar is
// not spread over a vector, and a vector is not cut down to a scalar.
TEST_F(ShaderParamGpuTest, SettersOfAnotherKindDoNothingSilently)
{
    LogCapture log;
    EXPECT_EQ(P("Tex")->SetFloat(3), 0);
    EXPECT_EQ(P("F4")->SetFloat(3), 0);
    EXPECT_EQ(P("F")->SetFloat4(Tessarine::Core::Vector4(1, 1, 1, 1)), 0);
    EXPECT_EQ(P("F4")->SetMatrix(Matrix44()), 0);
    // The null calls show that the variable's kind is decided before null is treated as a request
    // to unbind.
    EXPECT_EQ(P("F")->SetShaderResourceView(nullptr), 0);
    EXPECT_EQ(P("Tex")->SetBlendState(nullptr), 0);
    EXPECT_EQ(P("F")->SetSampler(nullptr), 0);
    EXPECT_TRUE(log.Records().empty());
    // Both variables still hold the initial values from the effect source, so the mismatched calls
    // wrote nothing.
    EXPECT_EQ((Floats<4>("F4")), (std::array<float, 4>{9, 9, 9, 9}));
    EXPECT_EQ(Floats<1>("F")[0], 7.0f);
    EXPECT_TRUE(P("F")->CheckShader());
    // A constant buffer is reached as a parameter too (the last one).
    ShaderParam* globals = m_shader->GetParam(int(m_shader->GetParamCount()) - 1);
    EXPECT_EQ(globals->GetVariable()->AsConstantBuffer(), globals->GetVariable());
}

TEST_F(ShaderParamGpuTest, StatesBindAndNullRestoresTheBlock)
{
    Gpu::BlendDesc desc;
    desc.RenderTarget[0].BlendEnable = true;
    desc.RenderTarget[0].SrcBlend = Gpu::BLEND_ONE;
    desc.RenderTarget[0].DestBlend = Gpu::BLEND_ONE;
    Gpu::BlendState* additive = nullptr;
    ASSERT_EQ(m_device->GetDevice()->CreateBlendState(&desc, &additive), Gpu::S_OK);
    Gpu::EffectVariable* variable = P("Blend")->GetVariable();
    // Before anything is set, the variable yields the state object built from the effect's own
    // Blend block. It is kept to compare with after the null call.
    Gpu::GpuObject* block = variable->Object();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(P("Blend")->SetBlendState(additive), Gpu::S_OK);
    EXPECT_EQ(variable->Object(), static_cast<Gpu::GpuObject*>(additive));
    EXPECT_EQ(P("Blend")->SetBlendState(nullptr), Gpu::S_OK);
    EXPECT_EQ(variable->Object(), block);
    // Creating the state gave the test a reference. It is dropped only after the variable has gone
    // back to its own block.
    additive->Release();
}

TEST_F(ShaderParamGpuTest, UnboundParametersAndDoubleBinding)
{
    LogCapture log;
    ShaderParam unbound;
    EXPECT_EQ(unbound.SetFloat(1), 0);
    EXPECT_EQ(unbound.SetRawValue("abcd", 4), 0);
    EXPECT_FALSE(unbound.CheckShader());
    // SetFloat, SetRawValue and CheckShader each leave one record, which makes three.
    EXPECT_EQ(CountMessage(log, "ShaderParam.Set: invalid shader"), 3u);
    EXPECT_TRUE(HasRecord(log, 2, "m_shader != 0", "ShaderParam.Set: invalid shader"));

    log.Clear();
    Gpu::EffectVariable* f = P("F")->GetVariable();
    // The two failing calls each lack one argument, so each message can be tied to its own check.
    EXPECT_FALSE(unbound.Create(nullptr, f));
    EXPECT_TRUE(HasRecord(log, 2, "false", "ShaderParam.Create: invalid shader"));
    EXPECT_FALSE(unbound.Create(m_shader.Get(), nullptr));
    EXPECT_TRUE(HasRecord(log, 2, "variable != 0", "ShaderParam.Create: invalid handle"));
    EXPECT_TRUE(unbound.Create(m_shader.Get(), f));
    EXPECT_STREQ(unbound.GetName(), "F");
    EXPECT_EQ(unbound.GetSemantic(), nullptr);

    // Binding again is reported and then carried out.
    log.Clear();
    EXPECT_TRUE(unbound.Create(m_shader.Get(), P("U")->GetVariable()));
    EXPECT_TRUE(HasRecord(log, 2, "m_variable == 0", "ShaderParam already created"));
    EXPECT_STREQ(unbound.GetName(), "U");
    // The write lands in U, which proves that the second Create replaced the binding to F and did
    // not merely report it.
    EXPECT_EQ(unbound.SetUInt(77), Gpu::S_OK);
    EXPECT_EQ(Words<1>("U")[0], 77u);
}

} // namespace

namespace {

const char* kResources = R"(
Texture2D Tex;
StructuredBuffer<float4> Items;
ByteAddressBuffer Bytes;
cbuffer Frame { float4 Value; };
float Scalar;
RWStructuredBuffer<float4> Out;
[numthreads(1, 1, 1)] void CS() { Out[0] = Tex.Load(int3(0, 0, 0)) + Items[0] + asfloat(Bytes.Load(0)) + Value + Scalar; }
technique11 T { pass { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)";

class ShaderResourceParamGpuTest : public ShaderGpuFixture {};

// Returns the object the variable currently holds, so a test can compare it by address with the
// view it expects.
Gpu::GpuObject* Bound(ShaderParam* param)
{
    return param->GetVariable()->Object();
}

// The wrappers are created with new and held as raw pointers, so the test owns a reference to each
// until the loop at the end.
TEST_F(ShaderResourceParamGpuTest, ResourcesBindTheirViewsAndNullUnbinds)
{
    Ref<D3D11::Shader> shader = Make(kResources);
    ASSERT_TRUE(shader);
    ShaderParam* tex = shader->GetParamByName("Tex");
    ShaderParam* items = shader->GetParamByName("Items");
    ShaderParam* bytes = shader->GetParamByName("Bytes");
    ShaderParam* frame = shader->GetParamByName("Frame");
    ASSERT_TRUE(tex && items && bytes && frame);

    D3D11::Texture* texture = new D3D11::Texture();
    const uint32_t texel = 0xFF00FF00u;
    ASSERT_TRUE(texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, &texel, 4, Gpu::FORMAT_UNKNOWN, false,
                                Gpu::FORMAT_UNKNOWN));
    ASSERT_NE(texture->GetShaderResourceView(), nullptr);
    EXPECT_EQ(tex->SetTexture(texture), Gpu::S_OK);
    EXPECT_EQ(Bound(tex), static_cast<Gpu::GpuObject*>(texture->GetShaderResourceView()));
    EXPECT_EQ(tex->SetTexture(nullptr), Gpu::S_OK);
    EXPECT_EQ(Bound(tex), nullptr);
    // A texture without a view binds nothing.
    D3D11::Texture* staging = new D3D11::Texture();
    ASSERT_TRUE(staging->CreateStaging(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM));
    // A real view is bound again first. Without it the slot would already be null and the staging
    // check would prove nothing.
    EXPECT_EQ(tex->SetTexture(texture), Gpu::S_OK);
    EXPECT_EQ(tex->SetTexture(staging), Gpu::S_OK);
    EXPECT_EQ(Bound(tex), nullptr);

    // Capture starts after the texture calls, so the records checked below come from the buffer
    // calls onwards.
    LogCapture log;
    D3D11::StructuredBuffer* structured = new D3D11::StructuredBuffer();
    ASSERT_TRUE(structured->Create(4, 16, false, false, nullptr));
    ASSERT_NE(structured->GetShaderResourceView(), nullptr);
    EXPECT_EQ(items->SetStructuredBuffer(structured), Gpu::S_OK);
    EXPECT_EQ(Bound(items), static_cast<Gpu::GpuObject*>(structured->GetShaderResourceView()));
    D3D11::StructuredBuffer* viewless = new D3D11::StructuredBuffer();
    ASSERT_TRUE(viewless->CreateStaging(4, 16));
    // The call still succeeds: a missing view is answered with a warning and an unbound slot, not
    // an error code.
    EXPECT_EQ(items->SetStructuredBuffer(viewless), Gpu::S_OK);
    EXPECT_EQ(Bound(items), nullptr) << "a buffer without a view unbinds";
    EXPECT_TRUE(HasRecord(log, 1, "", "Warning: structured buffer has no shader resource view."));

    D3D11::RawBuffer* raw = new D3D11::RawBuffer();
    ASSERT_TRUE(raw->Create(64, false, false));
    ASSERT_NE(raw->GetShaderResourceView(), nullptr);
    EXPECT_EQ(bytes->SetRawBuffer(raw), Gpu::S_OK);
    EXPECT_EQ(Bound(bytes), static_cast<Gpu::GpuObject*>(raw->GetShaderResourceView()));
    EXPECT_EQ(bytes->SetRawBuffer(nullptr), Gpu::S_OK);
    EXPECT_EQ(Bound(bytes), nullptr);
    // Passing null is a plain unbind, so unlike a buffer without a view it must not warn.
    EXPECT_EQ(CountMessage(log, "Warning: raw buffer has no shader resource view."), 0u);

    // A caller's constant buffer takes the place of the effect's own.
    D3D11::ConstantBuffer* constants = new D3D11::ConstantBuffer();
    ASSERT_TRUE(constants->Create(16));
    EXPECT_EQ(frame->SetConstantBuffer(constants), Gpu::S_OK);
    Gpu::Buffer* bound = nullptr;
    ASSERT_EQ(frame->GetVariable()->GetConstantBuffer(&bound), Gpu::S_OK);
    EXPECT_EQ(bound, constants->GetBuffer());
    // GetConstantBuffer hands out a reference of its own, which has to be given back. The null
    // test is needed because the EXPECT above does not stop the test.
    if (bound) bound->Release();
    // Resources on a value variable change nothing.
    EXPECT_EQ(shader->GetParamByName("Scalar")->SetTexture(texture), 0);
    EXPECT_EQ(shader->GetParamByName("Scalar")->SetConstantBuffer(constants), 0);

    // Every render-target call warns first, whatever the variable.
    log.Clear();
    EXPECT_EQ(tex->SetRenderTarget(nullptr), 0);
    EXPECT_EQ(frame->SetRenderTarget(nullptr), 0);
    EXPECT_EQ(CountMessage(log, "Setting a render target parameter - are you sure you want to do this?"), 2u);
    EXPECT_TRUE(HasRecord(log, 1, "", "Setting a render target parameter - are you sure you want to do this?"));

    // The effect goes first, while the resources bound to its variables still exist; only then
    // does the test give up its own references.
    shader.Reset();
    for (Tessarine::Core::RefCounter* r : std::initializer_list<Tessarine::Core::RefCounter*>{
             texture, staging, structured, viewless, raw, constants})
        r->Release();
}

} // namespace
