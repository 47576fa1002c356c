// Small effects compiled from HLSL and run on the device: constant-buffer
// packing and the setters that fill it, integer arithmetic, inline sampler,
// blend and depth-stencil states, techniques with several passes, patches
// through the tessellation stages, compute with structured and append
// buffers, input layouts from pass signatures, and effects re-created from
// their compiled blob.
#include "EffectTestSupport.h"
#include "support/gpu/TestEffects.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// Direct3D packing of loose globals and of a declared constant buffer, read
// back from a compute shader.
const char* kPackingFx = R"(
float A;
float3 B;              // packs behind A
float Arr[3];          // 16, 32, 48
float C;               // right behind the last element: 52
row_major float4x4 R;
float4x4 Cm;           // column_major
int I;
uint Shift;
bool Flag;
float2x3 Small = { 1, 2, 3, 4, 5, 6 };
cbuffer Extra : register(b3)
{
    float4 E0;
    float  E1[2];
    float  E2;
    int2   E3;
};
RWStructuredBuffer<float4> Result;

[numthreads(1, 1, 1)]
void CS()
{
    Result[0] = float4(A, B);
    Result[1] = float4(Arr[0], Arr[1], Arr[2], C);
    Result[2] = mul(float4(1, 2, 3, 1), R);
    Result[3] = mul(float4(1, 2, 3, 1), Cm);
    Result[4] = float4(I, I % 2, I / 2, I >> 1);
    Result[5] = float4(1u << Shift, Flag ? 1 : 0, -7 % -2, 7 % -2);
    Result[6] = float4(Small[0], Small[1].x);
    Result[7] = float4(E0.x, E1[1], E2, E3.y);
}

technique11 Packing { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)";

class GpuEffectTest : public GpuEffectFixture {};

// Checks the reflected offsets first and the values the shader reads second, so a wrong layout can
// be told from a wrong setter. B fits into the 12 bytes behind A; Small has three columns of two
// floats and so begins a register, at 208 and not at 204.
TEST_F(GpuEffectTest, ConstantBuffersKeepDirectXPacking)
{
    ASSERT_NE(Make(kPackingFx), nullptr);
    struct Offset {
        const char* name;
        // Counted from the start of the variable's own constant buffer, which is why E0 is at 0
        // again. E1 takes 16 and 32, its last element ends at 36, and E2 and E3 follow in the same
        // register.
        uint32_t offset;
    } offsets[] = {{"A", 0}, {"B", 4}, {"Arr", 16}, {"C", 52}, {"R", 64}, {"Cm", 128}, {"I", 192},
                   {"Shift", 196}, {"Flag", 200}, {"Small", 208}, {"E0", 0}, {"E1", 16}, {"E2", 36}, {"E3", 40}};
    for (const Offset& o : offsets) {
        EffectVariableDesc desc;
        ASSERT_EQ(Var(o.name)->GetDesc(&desc), S_OK);
        EXPECT_EQ(desc.BufferOffset, o.offset) << o.name;
    }
    EffectDesc desc;
    m_effect->GetDesc(&desc);
    // Ten loose globals, the four members of Extra and the Result buffer make 15: members of a
    // declared buffer and objects count as well.
    EXPECT_EQ(desc.GlobalVariables, 15u);
    EXPECT_EQ(desc.ConstantBuffers, 2u);
    EffectVariableDesc bufferDesc;
    // The loose globals form buffer 0 and Extra buffer 1. The tests that look into m_buffers rely
    // on this order.
    m_effect->GetConstantBufferByIndex(0)->GetDesc(&bufferDesc);
    EXPECT_STREQ(bufferDesc.Name, "$Globals");
    m_effect->GetConstantBufferByIndex(1)->GetDesc(&bufferDesc);
    EXPECT_STREQ(bufferDesc.Name, "Extra");
    EXPECT_EQ(bufferDesc.ExplicitBindPoint, 3u);

    const float b[4] = {2, 3, 4, 0}, arr[3] = {5, 6, 7};
    // A translation by (10, 20, 30), row by row as the engine keeps matrices.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    EXPECT_EQ(Var("A")->AsScalar()->SetFloat(1), S_OK);
    EXPECT_EQ(Var("B")->AsVector()->SetFloatVector(b), S_OK);
    // The input is three adjacent floats, while the stored elements lie 16 bytes apart; the setter
    // spreads them.
    EXPECT_EQ(Var("Arr")->AsScalar()->SetFloatArray(arr, 0, 3), S_OK);
    EXPECT_EQ(Var("C")->AsScalar()->SetFloat(8), S_OK);
    // R and Cm get the same row-by-row input although they are stored differently. Both must turn
    // (1, 2, 3, 1) into (11, 22, 33, 1), so the setter has to rearrange the values for the
    // column-major one.
    EXPECT_EQ(Var("R")->AsMatrix()->SetMatrix(translate), S_OK);
    EXPECT_EQ(Var("Cm")->AsMatrix()->SetMatrix(translate), S_OK);
    EXPECT_EQ(Var("I")->AsScalar()->SetInt(-7), S_OK);
    // 33 & 31 is 1, so 1u << Shift is expected to give 2, the first value of Result[5].
    EXPECT_EQ(Var("Shift")->AsScalar()->SetInt(33), S_OK); // Direct3D uses the low five bits
    EXPECT_EQ(Var("Flag")->AsScalar()->SetBool(true), S_OK);
    const float e0[4] = {9, 0, 0, 0}, e1[2] = {0, 10};
    const int32_t e3[4] = {0, 12, 0, 0};
    EXPECT_EQ(Var("E0")->AsVector()->SetFloatVector(e0), S_OK);
    EXPECT_EQ(Var("E1")->AsScalar()->SetFloatArray(e1, 0, 2), S_OK);
    EXPECT_EQ(Var("E2")->AsScalar()->SetFloat(11), S_OK);
    EXPECT_EQ(Var("E3")->AsVector()->SetIntVector(e3), S_OK);

    std::vector<float> r = RunCompute("Packing", 8);
    ASSERT_EQ(r.size(), 32u);
    // Four numbers per Result element. For I = -7 the remainder is -1 and the division gives -3,
    // both rounding towards zero, while the arithmetic shift gives -4. The remainder takes the
    // sign of the left operand, so -7 % -2 is -1 and 7 % -2 is 1. The 1, 2, 3, 4 of Result[6] are
    // initial values from the source, which no setter touches.
    const float expected[32] = {1, 2, 3, 4,   5, 6, 7, 8,   11, 22, 33, 1,   11, 22, 33, 1,
                                -7, -1, -3, -4,   2, 1, -1, 1,   1, 2, 3, 4,   9, 10, 11, 12};
    for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(r[size_t(i)], expected[i]) << "component " << i;
}

// A setter whose converted bytes equal the held ones leaves the buffer clean
// (no upload at the next pass); any changed byte marks it and reaches the
// shader. Each case: a first value, a different input storing the same bytes,
// then a new value and the component of the packing kernel that shows it.
TEST_F(GpuEffectTest, SettersUploadOnlyChangedBytes)
{
    ASSERT_NE(Make(kPackingFx), nullptr);
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // The same translation with rows and columns exchanged. Given to SetMatrixTranspose it must
    // store the very bytes that SetMatrix stores for translate.
    const float translateT[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 31, 1};
    const float arr[3] = {5, 6, 7}, arrChanged[3] = {5, 6, 9};
    // bOtherW differs from b in the fourth component alone, which a float3 does not store, so
    // setting it must not count as a change.
    const float b[4] = {2, 3, 4, 0}, bOtherW[4] = {2, 3, 4, 99}, bChanged[4] = {2, 3, 5, 0};
    const float e0[4] = {9, 0, 0, 0}, e0Changed[4] = {8, 0, 0, 0};
    using Set = std::function<void()>;
    struct SetterCase {
        const char* name;
        // Index into the effect's m_buffers: 0 for the loose globals, 1 for Extra.
        uint32_t buffer;
        // The setters are called straight on the variable, without the As... step, and run in this
        // order. The middle one must use other input where conversion allows it: -7.2 and -7.9
        // both become the int -7, and 5 and 9 both become true.
        Set first, sameBytes, changed;
        // Four times the Result element plus the channel. The array case changes Arr[2], which is
        // the z of Result[1], so 4 * 1 + 2 = 6; the raw value case shows E0.x in Result[7], so 28.
        int component;
        float expected;
    } cases[] = {
        {"float", 0, [&] { Var("A")->SetFloat(1); }, [&] { Var("A")->SetFloat(1); }, [&] { Var("A")->SetFloat(2); }, 0, 2},
        {"float3 ignores w", 0, [&] { Var("B")->SetFloatVector(b); }, [&] { Var("B")->SetFloatVector(bOtherW); },
         [&] { Var("B")->SetFloatVector(bChanged); }, 3, 5},
        {"float array", 0, [&] { Var("Arr")->SetFloatArray(arr, 0, 3); },
         [&] { Var("Arr")->SetFloatArray(arr, 0, 3); }, [&] { Var("Arr")->SetFloatArray(arrChanged, 0, 3); }, 6, 9},
        {"int from floats", 0, [&] { Var("I")->SetFloat(-7.2f); }, [&] { Var("I")->SetFloat(-7.9f); },
         [&] { Var("I")->SetInt(5); }, 16, 5},
        {"bool from ints", 0, [&] { Var("Flag")->SetInt(5); }, [&] { Var("Flag")->SetInt(9); },
         [&] { Var("Flag")->SetBool(false); }, 21, 0},
        {"row-major matrix", 0, [&] { Var("R")->SetMatrix(translate); }, [&] { Var("R")->SetMatrix(translate); },
         [&] { Var("R")->SetMatrix(moved); }, 10, 34},
        {"column-major matrix", 0, [&] { Var("Cm")->SetMatrix(translate); },
         [&] { Var("Cm")->SetMatrixTranspose(translateT); },
         // (1, 2, 3, 1) by the transposed translation: w = 10 + 40 + 90 + 1.
         [&] { Var("Cm")->SetMatrixTranspose(translate); }, 15, 141},
        {"raw value in a declared buffer", 1, [&] { Var("E0")->SetRawValue(e0, 0, 16); },
         [&] { Var("E0")->SetRawValue(e0, 0, 16); }, [&] { Var("E0")->SetRawValue(e0Changed, 0, 16); }, 28, 8},
    };
    for (const SetterCase& c : cases) {
        c.first();
        // This run applies the pass, which uploads the buffer and clears its dirty flag. Without
        // it the flag set by the first value would hide whether the same bytes mark the buffer
        // again.
        RunCompute("Packing", 8);
        EXPECT_FALSE(m_effect->m_buffers[c.buffer].dirty) << c.name << ": uploaded by the pass";
        c.sameBytes();
        EXPECT_FALSE(m_effect->m_buffers[c.buffer].dirty) << c.name;
        c.changed();
        EXPECT_TRUE(m_effect->m_buffers[c.buffer].dirty) << c.name;
        // The flag alone does not prove an upload, so a second run checks that the new value
        // arrives in the shader.
        std::vector<float> r = RunCompute("Packing", 8);
        ASSERT_EQ(r.size(), 32u);
        EXPECT_FLOAT_EQ(r[size_t(c.component)], c.expected) << c.name;
    }
}

// Whole 4x4 float matrices are written a block at a time; what they store
// must be what the component-by-component reader finds, bit for bit, with
// the neighbours of an array element untouched and an upload only where a
// bit changed (-0 against +0 included).
TEST_F(GpuEffectTest, WholeMatrixWritesMatchTheComponentLayout)
{
    const std::string fx = ReadTestEffect("matrix-blocks.fx");
    ASSERT_FALSE(fx.empty());
    ASSERT_NE(Make(fx.c_str()), nullptr);
    // Builds a float from its bits. Copying the bytes keeps a NaN payload and a denormal that
    // could not be written as plain numbers.
    auto bits = [](uint32_t b) {
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    };
    float counting[16], tricky[16], negativeZero[16];
    for (int i = 0; i < 16; ++i) counting[i] = float(i + 1) * 1.5f;
    std::copy(counting, counting + 16, tricky);
    tricky[0] = bits(0x7FC00123u); // a NaN with a payload
    tricky[5] = bits(0x00000001u); // the smallest denormal
    tricky[10] = -3.0e38f;
    tricky[15] = 0.0f;
    std::copy(tricky, tricky + 16, negativeZero);
    // Differs from tricky in one sign bit. The two zeros compare equal as floats, so a comparison
    // by value would miss this change.
    negativeZero[15] = -0.0f;
    struct MatrixCase {
        const char* name;
        // For an array it picks the one element to be written; the matrix passed in is not offset
        // by it.
        uint32_t element; // of the array variables; 0 for R and C
        bool transpose;
    } cases[] = {{"R", 0, false}, {"R", 0, true}, {"C", 0, false}, {"C", 0, true},
                 {"M", 1, false}, {"M", 2, true}, {"N", 0, true}, {"N", 1, false}};
    for (const MatrixCase& c : cases) {
        EffectVariable* v = Var(c.name)->AsMatrix();
        const bool array = c.name[0] == 'M' || c.name[0] == 'N';
        // Brings the four setters behind one call. The array forms write a count of 1 beginning at
        // c.element.
        auto set = [&](const float* m) {
            if (array)
                return c.transpose ? v->SetMatrixTransposeArray(m, c.element, 1) : v->SetMatrixArray(m, c.element, 1);
            return c.transpose ? v->SetMatrixTranspose(m) : v->SetMatrix(m);
        };
        // The single matrix reads back through the per-component path; an
        // array element holds the same bytes as the single matrix of its
        // packing (R for N, C for M) set the same way.
        EffectVariable* single = array ? Var(c.name[0] == 'N' ? "R" : "C")->AsMatrix() : v;
        if (array) {
            // Done before the snapshot below, so that the bytes of the comparison matrix are not
            // taken for stray writes of the setter under test.
            ASSERT_EQ(c.transpose ? single->SetMatrixTranspose(tricky) : single->SetMatrix(tricky), S_OK);
        }
        // A copy, whereas "after" further down refers to the live bytes. Both must come from the
        // same buffer, the one with the loose globals.
        const std::vector<uint8_t> before = m_effect->m_buffers[0].data;
        ASSERT_EQ(set(tricky), S_OK) << c.name;
        float got[16];
        // For an array case this reads the single matrix, not the element; the element is tied to
        // it by the byte comparison below.
        ASSERT_EQ(single->GetMatrix(got), S_OK) << c.name;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                // A transposed set swaps the indices: row 0, column 1 of what is read back must be
                // input number 4 and not number 1.
                const float want = c.transpose ? tricky[k * 4 + r] : tricky[r * 4 + k];
                // Bytes are compared because a NaN is unequal to itself and -0 is equal to +0.
                EXPECT_EQ(std::memcmp(&got[r * 4 + k], &want, 4), 0)
                    << c.name << (c.transpose ? " transposed" : "") << " at " << r << "," << k;
            }
        const std::vector<uint8_t>& after = m_effect->m_buffers[0].data;
        // A 4x4 float matrix fills four 16-byte registers in either packing, so elements follow
        // each other 64 bytes apart: element 2 begins 128 bytes into the variable.
        const size_t start = size_t(v->m_offset) + c.element * 64;
        if (array) {
            EXPECT_EQ(std::memcmp(after.data() + start, after.data() + single->m_offset, 64), 0) << c.name;
        }
        // Only the element's 64 bytes changed.
        for (size_t i = 0; i < after.size(); ++i) {
            if (i < start || i >= start + 64) {
                ASSERT_EQ(after[i], before[i]) << c.name << " byte " << i;
            }
        }
        // No pass runs in this test, so the flag is lowered by hand before each check that reads
        // it.
        m_effect->m_buffers[0].dirty = false;
        ASSERT_EQ(set(tricky), S_OK);
        EXPECT_FALSE(m_effect->m_buffers[0].dirty) << c.name << ": the same bits again";
        ASSERT_EQ(set(negativeZero), S_OK);
        EXPECT_TRUE(m_effect->m_buffers[0].dirty) << c.name << ": -0 in place of +0";
        // Leaves other values behind, so that the next case has bytes to replace when it writes
        // the same variable.
        ASSERT_EQ(set(counting), S_OK);
    }
}

// The per-draw fast path takes whole non-array scalars, vectors and float
// 4x4s of the caller's word type and nothing else. On a table of variables
// and setters, what it stores and marks for upload must be what the general
// setter stores and marks from the same state; a variable it refuses is
// left as it was.
TEST_F(GpuEffectTest, PlainSettersMatchTheGeneralOnes)
{
    ASSERT_NE(Make(kPackingFx), nullptr);
    float words[16];
    // Bit patterns rather than numbers, so that a path which computes with the values instead of
    // moving their bits is found out. With the index mixed in, the sixteen words are all
    // different: quiet NaNs, denormals of both signs and numbers near -3.14.
    const uint32_t patterns[4] = {0x7FC00123u, 0x80000000u, 0x00000001u, 0xC0490FDBu};
    for (int i = 0; i < 16; ++i) {
        const uint32_t w = patterns[i % 4] ^ uint32_t(i);
        std::memcpy(&words[i], &w, 4);
    }
    enum Call { Float, Int, FloatVector, IntVector, Matrix };
    struct PlainCase {
        const char* name;
        Call call;
        // Whether the fast path must take the call. It refuses whatever needs a conversion or a
        // spread layout: an int for a float or a bool, an array, a 2x3 matrix. Shift is a uint and
        // still takes an int, since the word is stored as it is.
        bool plain;
    } cases[] = {
        {"A", Float, true},        {"A", Int, false},         {"I", Int, true},           {"I", Float, false},
        {"Shift", Int, true},      {"Flag", Int, false},      {"Arr", Float, false},      {"C", Float, true},
        {"E2", Float, true},       {"B", FloatVector, true},  {"E0", FloatVector, true},  {"B", IntVector, false},
        {"E3", IntVector, true},   {"E3", FloatVector, false}, {"A", FloatVector, false}, {"R", Matrix, true},
        {"Cm", Matrix, true},      {"Small", Matrix, false},  {"B", Matrix, false},       {"R", Float, false},
    };
    // The reference path: the public setters, reached through the typed views. For a pair that
    // does not fit, such as a matrix call on a float3, it may store nothing, which is compared as
    // well.
    auto general = [&](EffectVariable* v, Call call) {
        int32_t ints[4];
        // The same bits serve as integers; a cast would convert the values.
        std::memcpy(ints, words, sizeof(ints));
        switch (call) {
        case Float: v->AsScalar()->SetFloat(words[0]); break;
        case Int: v->AsScalar()->SetInt(ints[0]); break;
        case FloatVector: v->AsVector()->SetFloatVector(words); break;
        case IntVector: v->AsVector()->SetIntVector(ints); break;
        case Matrix: v->AsMatrix()->SetMatrix(words); break;
        }
    };
    // The fast path under test, given the class and type of the caller's words. Its result tells
    // whether it took the call.
    auto plain = [&](EffectVariable* v, Call call) {
        switch (call) {
        case Float: return v->SetPlainValue(words, SVC_SCALAR, SVT_FLOAT);
        case Int: return v->SetPlainValue(words, SVC_SCALAR, SVT_INT);
        case FloatVector: return v->SetPlainValue(words, SVC_VECTOR, SVT_FLOAT);
        case IntVector: return v->SetPlainValue(words, SVC_VECTOR, SVT_INT);
        case Matrix: return v->SetPlainMatrix(words);
        }
        return false;
    };
    for (const PlainCase& c : cases) {
        EffectVariable* v = Var(c.name);
        const uint32_t buffer = uint32_t(v->m_buffer);
        ASSERT_LT(buffer, m_effect->m_buffers.size()) << c.name;
        // A reference to the live state, so both paths work on it in turn and the test can put its
        // bytes back between them.
        Effect::BufferState& state = m_effect->m_buffers[buffer];
        // A new value, then the same value again (nothing to upload).
        for (int round = 0; round < 2; ++round) {
            state.dirty = false;
            const std::vector<uint8_t> start = state.data;
            general(v, c.call);
            const std::vector<uint8_t> expected = state.data;
            const bool expectedDirty = state.dirty;
            // Puts back the bytes the general setter began with. Otherwise the fast path would
            // find its value already stored and mark nothing.
            state.data = start;
            state.dirty = false;
            EXPECT_EQ(plain(v, c.call), c.plain) << c.name << " call " << int(c.call);
            if (c.plain) {
                EXPECT_EQ(state.data, expected) << c.name << " round " << round;
                EXPECT_EQ(state.dirty, expectedDirty) << c.name << " round " << round;
            } else {
                // After a refusal the general setter is expected to take over, so the bytes and
                // the flag must be exactly as before.
                EXPECT_EQ(state.data, start) << c.name << ": refused, yet written";
                EXPECT_FALSE(state.dirty) << c.name;
                // The general result is kept here, so that the second round begins with the value
                // already held, just as it does for an accepted call.
                state.data = expected;
            }
        }
        // Turning the signs gives the next case other bits, so that a variable listed twice does
        // not already hold what is written.
        for (float& w : words) w = -w;
    }
}

// A wrong kind shows up as an invalid variable whose setters fail, never as a null pointer, so
// chained calls need no checks.
TEST_F(GpuEffectTest, SettersOfAnotherKindChangeNothing)
{
    ASSERT_NE(Make(R"(
float4 Colour : COLOUR = { 0.25, 0.5, 0.75, 1 };
Texture2D Tex : SRCTEXTURE;
float3 V;
float4 PS() : SV_Target { return Colour + Tex.Load(int3(0, 0, 0)) + V.x; }
float4 VS() : SV_Position { return 0; }
technique11 Draw { pass P { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
)"),
              nullptr);
    EffectVariable* colour = Var("Colour");
    EffectVariable* tex = Var("Tex");
    EXPECT_FALSE(colour->AsScalar()->IsValid());
    EXPECT_FALSE(colour->AsMatrix()->IsValid());
    EXPECT_TRUE(colour->AsVector()->IsValid());
    EXPECT_FALSE(tex->AsScalar()->IsValid());
    EXPECT_EQ(tex->AsScalar()->SetFloat(3), E_FAIL);
    // The conversion is not what guards the value: a setter of the wrong kind called directly on
    // the variable must fail too.
    EXPECT_EQ(colour->SetFloat(3), E_FAIL);
    EXPECT_EQ(colour->SetResource(nullptr), E_FAIL);
    // A texture has no bytes in a constant buffer, so there is nothing a raw write could go to.
    EXPECT_EQ(tex->SetRawValue("abcd", 0, 4), E_FAIL);
    float value[4] = {};
    ASSERT_EQ(colour->AsVector()->GetFloatVector(value), S_OK);
    EXPECT_FLOAT_EQ(value[0], 0.25f) << "initial value from the source";
    EXPECT_FLOAT_EQ(value[2], 0.75f);
    // A float3 takes three components of four; the fourth stays.
    const float four[4] = {1, 2, 3, 4};
    ASSERT_EQ(Var("V")->AsVector()->SetFloatVector(four), S_OK);
    float raw[4] = {};
    // Colour fills the first register, so the 16 bytes from offset 16 are V and the padding behind
    // it. The last float must still be 0 and not the 4 passed in.
    ASSERT_EQ(m_effect->GetConstantBufferByIndex(0)->GetRawValue(raw, 16, 16), S_OK);
    EXPECT_FLOAT_EQ(raw[2], 3);
    EXPECT_FLOAT_EQ(raw[3], 0);
    // Raw writes stay inside the variable.
    EXPECT_EQ(Var("V")->SetRawValue(four, 0, 16), E_INVALIDARG);
    EXPECT_EQ(Var("V")->SetRawValue(four, 0, 12), S_OK);
}

TEST_F(GpuEffectTest, LookUpBySemanticIgnoresCaseAndByNameDoesNot)
{
    ASSERT_NE(Make(R"(
Texture2D Source : SRCTEXTURE <string UIName = "Source image"; float Weight = 0.5; int3 Size = int3(1, 2, 3);>;
float4x4 WorldViewProj : WorldViewProjection;
float4 VS(float3 p : POSITION) : SV_Position { return mul(float4(p, 1), WorldViewProj); }
float4 PS(float4 p : SV_Position) : SV_Target { return Source.Load(int3(p.xy, 0)); }
technique11 RenderTexture < string Mode = "copy"; > { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
)"),
              nullptr);
    EffectVariable* byLower = m_effect->GetVariableBySemantic("srctexture");
    ASSERT_NE(byLower, nullptr);
    // Both lookups return the same object, so variables can be compared by pointer.
    EXPECT_EQ(byLower, m_effect->GetVariableByName("Source"));
    EXPECT_EQ(m_effect->GetVariableBySemantic("WORLDVIEWPROJECTION"), m_effect->GetVariableByName("WorldViewProj"));
    // Lookups on the effect answer null for something unknown, unlike the As... conversions, which
    // give an invalid object.
    EXPECT_EQ(m_effect->GetVariableBySemantic("nothing"), nullptr);
    EXPECT_EQ(m_effect->GetVariableByName("source"), nullptr);
    EXPECT_EQ(m_effect->GetTechniqueByName("rendertexture"), nullptr);
    ASSERT_NE(m_effect->GetTechniqueByName("RenderTexture"), nullptr);

    EffectVariableDesc desc;
    byLower->GetDesc(&desc);
    EXPECT_STREQ(desc.Semantic, "SRCTEXTURE");
    ASSERT_EQ(desc.Annotations, 3u);
    const char* text = nullptr;
    // Annotations are variables too, read through the same typed views; here the index follows the
    // order in the source, so Size is number 2.
    ASSERT_EQ(byLower->GetAnnotationByName("UIName")->AsString()->GetString(&text), S_OK);
    EXPECT_STREQ(text, "Source image");
    float weight = 0;
    ASSERT_EQ(byLower->GetAnnotationByName("Weight")->AsScalar()->GetFloat(&weight), S_OK);
    EXPECT_FLOAT_EQ(weight, 0.5f);
    int32_t size[4] = {};
    ASSERT_EQ(byLower->GetAnnotationByIndex(2)->AsVector()->GetIntVector(size), S_OK);
    EXPECT_EQ(size[2], 3);
    EffectTypeDesc type;
    byLower->GetType()->GetDesc(&type);
    EXPECT_EQ(type.Type, SVT_TEXTURE2D);
    EXPECT_EQ(type.Class, SVC_OBJECT);
    m_effect->GetVariableByName("WorldViewProj")->GetType()->GetDesc(&type);
    // The matrix was declared without a packing word and must be reported as column-major.
    EXPECT_EQ(type.Class, SVC_MATRIX_COLUMNS);
    EXPECT_EQ(type.Rows, 4u);
    EXPECT_EQ(type.UnpackedSize, 64u);
    EffectTechniqueDesc technique;
    m_effect->GetTechniqueByIndex(0)->GetDesc(&technique);
    EXPECT_EQ(technique.Annotations, 1u);
    EXPECT_EQ(technique.Passes, 1u);
}

// ---------------------------------------------------------------- drawing

const char* kFullscreenVs = R"(
struct VSOut { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };
VSOut FullscreenVS(uint id : SV_VertexID)
{
    VSOut o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.Pos = float4(p * float2(2, -2) + float2(-1, 1), Depth, 1);
    o.Uv = p;
    return o;
}
)";

class GpuEffectDrawTest : public GpuEffectFixture {
protected:
    // Small enough to read back whole, and even, so that texel (8, 8) lies just past the centre.
    static constexpr uint32_t kSize = 16;

    void SetUp() override
    {
        GpuEffectFixture::SetUp();
        m_target = MakeTarget(kSize, kSize);
        ASSERT_EQ(m_device->CreateRenderTargetView(m_target, nullptr, m_rtv.Put()), S_OK);
        Viewport vp{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &vp);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Also binds the target as output, which the draws rely on.
        Clear(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // Views go before their textures, and both before the base class takes the effect and the
        // device down.
        m_dsv.Reset();
        m_depth.Reset();
        m_rtv.Reset();
        m_target.Reset();
        GpuEffectFixture::TearDown();
    }
    void Clear(float r, float g, float b, float a)
    {
        const float colour[4] = {r, g, b, a};
        m_context->ClearRenderTargetView(m_rtv, colour);
        // Binding is repeated with whatever m_dsv holds: null until UseDepth has run, the depth
        // view from then on. Clearing leaves depth and stencil as they are.
        RenderTargetView* rtvs[] = {m_rtv};
        m_context->OMSetRenderTargets(1, rtvs, m_dsv);
    }
    void UseDepth(float depth, uint8_t stencil)
    {
        Texture2DDesc desc;
        desc.Width = desc.Height = kSize;
        desc.Format = FORMAT_D24_UNORM_S8_UINT;
        desc.BindFlags = BIND_DEPTH_STENCIL;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, m_depth.Put()), S_OK);
        ASSERT_EQ(m_device->CreateDepthStencilView(m_depth, nullptr, m_dsv.Put()), S_OK);
        m_context->ClearDepthStencilView(m_dsv, CLEAR_DEPTH | CLEAR_STENCIL, depth, stencil);
        RenderTargetView* rtvs[] = {m_rtv};
        // The output was bound in SetUp without a depth view, so it has to be bound again for the
        // depth and stencil tests to have something to work on.
        m_context->OMSetRenderTargets(1, rtvs, m_dsv);
    }
    // Every pass of the technique over the whole target; the centre texel.
    std::array<int, 4> Draw(const char* technique)
    {
        EffectTechnique* t = m_effect->GetTechniqueByName(technique);
        EXPECT_NE(t, nullptr) << technique;
        if (!t) return {};
        EffectTechniqueDesc desc;
        t->GetDesc(&desc);
        // The full-screen vertex shader builds its corners from SV_VertexID. Ids 0, 1 and 2 give
        // (-1, 1), (3, 1) and (-1, -3), one triangle that covers the whole target, so neither a
        // layout nor a vertex buffer is needed.
        m_context->IASetInputLayout(nullptr);
        // The passes draw over each other in order without a clear between them, so a later pass
        // can blend with an earlier one.
        for (uint32_t p = 0; p < desc.Passes; ++p) {
            EXPECT_EQ(t->GetPassByIndex(p)->Apply(0, m_context), S_OK);
            m_context->Draw(3, 0);
        }
        std::vector<uint8_t> pixels = Read(m_target);
        // Row 8, column 8 of 16 by 16 texels of four bytes: (8 * 16 + 8) * 4 = 544.
        const uint8_t* c = &pixels[(kSize / 2 * kSize + kSize / 2) * 4];
        return {c[0], c[1], c[2], c[3]};
    }

    Ref<Texture2D> m_target, m_depth;
    Ref<RenderTargetView> m_rtv;
    Ref<DepthStencilView> m_dsv;
};

MATCHER_P4(Rgba, r, g, b, a, "")
{
    // Two steps of 255 are allowed per channel for rounding, as when 0.75 * 255 = 191.25 is
    // expected as 192.
    return std::abs(arg[0] - r) <= 2 && std::abs(arg[1] - g) <= 2 && std::abs(arg[2] - b) <= 2 && std::abs(arg[3] - a) <= 2;
}

TEST_F(GpuEffectDrawTest, SamplersFromInlineStates)
{
    // Depth is declared ahead of the shared vertex shader, which reads it and does not declare it
    // itself.
    std::string fx = std::string("float Depth = 0.5;\nfloat2 Uv;\n") + kFullscreenVs + R"(
Texture2D Tex;
SamplerState WrapPoint { Filter = MIN_MAG_MIP_POINT; AddressU = Wrap; AddressV = Wrap; };
SamplerState ClampPoint = sampler_state { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState BorderPoint { Filter = MIN_MAG_MIP_POINT; AddressU = BORDER; AddressV = BORDER; BorderColor = float4(0, 0, 1, 1); };
float4 WrapPS(VSOut i) : SV_Target { return Tex.Sample(WrapPoint, Uv); }
float4 ClampPS(VSOut i) : SV_Target { return Tex.Sample(ClampPoint, Uv); }
float4 BorderPS(VSOut i) : SV_Target { return Tex.Sample(BorderPoint, Uv); }
technique11 Wrap { pass P { SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, WrapPS())); } }
technique11 Clamp { pass P { SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, ClampPS())); } }
technique11 Border { pass P { SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, BorderPS())); } }
)";
    ASSERT_NE(Make(fx), nullptr);
    // Two texels: red, green.
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u};
    Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    // The row pitch is 8 bytes: two texels of four.
    SubresourceData init{texels, 8, 0};
    Ref<Texture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &init, texture.Put()), S_OK);
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, srv.Put()), S_OK);
    ASSERT_EQ(Var("Tex")->AsShaderResource()->SetResource(srv), S_OK);
    // One coordinate for the whole target, so every pixel samples the same place. Wrapped, 1.25
    // becomes 0.25, the middle of the first of the two texels.
    const float uv[4] = {1.25f, 0.5f, 0, 0};
    Var("Uv")->AsVector()->SetFloatVector(uv);
    EXPECT_THAT(Draw("Wrap"), Rgba(255, 0, 0, 255));   // 1.25 wraps to the first texel
    EXPECT_THAT(Draw("Clamp"), Rgba(0, 255, 0, 255));  // clamps to the last
    EXPECT_THAT(Draw("Border"), Rgba(0, 0, 255, 255)); // outside: the border colour
    // A sampler set by the caller takes the block's place; null brings it back.
    SamplerDesc clamp;
    // Only the filter is chosen; the address modes keep the defaults of the description. The green
    // expected below shows that they clamp, which sets this sampler apart from the wrapping block
    // it replaces.
    clamp.Filter = FILTER_MIN_MAG_MIP_POINT;
    Ref<SamplerState> sampler;
    ASSERT_EQ(m_device->CreateSamplerState(&clamp, sampler.Put()), S_OK);
    ASSERT_EQ(Var("WrapPoint")->AsSampler()->SetSampler(0, sampler), S_OK);
    EXPECT_THAT(Draw("Wrap"), Rgba(0, 255, 0, 255));
    ASSERT_EQ(Var("WrapPoint")->AsSampler()->SetSampler(0, nullptr), S_OK);
    EXPECT_THAT(Draw("Wrap"), Rgba(255, 0, 0, 255));
    Var("Tex")->AsShaderResource()->SetResource(nullptr);
}

// The states the techniques below pick from. Fields that are not named keep their defaults, and
// the expected alpha values depend on that. Depth is 0.5, which the depth test compares with a
// buffer cleared to 0.75.
const char* kStatesFx = R"(
float Depth = 0.5;
float4 Colour = float4(0.5, 0, 0, 0);
BlendState Additive { BlendEnable[0] = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = ADD; };
BlendState ByFactor { BlendEnable[0] = TRUE; SrcBlend = BLEND_FACTOR; DestBlend = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DepthGreater { DepthEnable = TRUE; DepthFunc = GREATER; DepthWriteMask = ALL; };
DepthStencilState DepthLess { DepthEnable = TRUE; DepthFunc = LESS; };
DepthStencilState StencilEqual { DepthEnable = FALSE; StencilEnable = TRUE; FrontFaceStencilFunc = EQUAL;
                                 BackFaceStencilFunc = EQUAL; };
RasterizerState CullFront { CullMode = FRONT; };
RasterizerState CullNone { CullMode = NONE; };
)";

// The order of the parts matters: the globals come first since the vertex shader reads Depth, and
// that shader's VSOut is used by the pixel shaders. DRAW sets both shaders and leaves off the last
// semicolon, which each use adds.
std::string StatesEffect()
{
    return std::string(kStatesFx) + kFullscreenVs + R"(
float4 ColourPS(VSOut i) : SV_Target { return Colour; }
float4 GreenPS(VSOut i) : SV_Target { return float4(0, 1, 0, 0); }
float4 WhitePS(VSOut i) : SV_Target { return 1; }
#define DRAW(ps) SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, ps()))
technique11 Add { pass P { DRAW(ColourPS); SetBlendState(Additive, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(CullNone); } }
technique11 Factor { pass P { DRAW(WhitePS); SetBlendState(ByFactor, float4(0.5, 0.25, 1, 1), 0xFFFFFFFF); SetRasterizerState(CullNone); } }
technique11 Greater { pass P { DRAW(WhitePS); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(DepthGreater, 0); SetRasterizerState(CullNone); } }
technique11 Less { pass P { DRAW(WhitePS); SetBlendState(NULL, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(DepthLess, 0); SetRasterizerState(CullNone); } }
technique11 Stencil3 { pass P { DRAW(WhitePS); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(StencilEqual, 3); SetRasterizerState(CullNone); } }
technique11 Culled { pass P { DRAW(WhitePS); SetRasterizerState(CullFront); } }
technique11 TwoPasses
{
    pass Red { DRAW(ColourPS); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(CullNone); }
    pass AddGreen { DRAW(GreenPS); SetBlendState(Additive, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
)";
}

TEST_F(GpuEffectDrawTest, BlendStatesAndFactorFromTheEffect)
{
    ASSERT_NE(Make(StatesEffect()), nullptr);
    // Alpha keeps its defaults (ONE, ZERO): the pixel shader's alpha of 0.
    Clear(0.25f, 0, 0, 1);
    // Red is 0.5 from the shader plus 0.25 from the clear, so 0.75 or about 192. Alpha is replaced
    // and not added, so the cleared 1 becomes 0.
    EXPECT_THAT(Draw("Add"), Rgba(192, 0, 0, 0));
    Clear(0, 0, 0, 0);
    // White times the blend factor (0.5, 0.25, 1, 1) gives 128, 64 and 255, and the zero
    // destination factor drops the target.
    EXPECT_THAT(Draw("Factor"), Rgba(128, 64, 255, 255));
    EffectPassDesc pass;
    m_effect->GetTechniqueByName("Factor")->GetPassByIndex(0)->GetDesc(&pass);
    EXPECT_FLOAT_EQ(pass.BlendFactor[1], 0.25f);
    EXPECT_EQ(pass.SampleMask, 0xFFFFFFFFu);
}

TEST_F(GpuEffectDrawTest, DepthAndStencilStatesFromTheEffect)
{
    ASSERT_NE(Make(StatesEffect()), nullptr);
    // Draws compare their depth of 0.5 with 0.75. The stencil value of 3 has no part in the first
    // two draws, whose states leave the stencil test off.
    UseDepth(0.75f, 3);
    EXPECT_THAT(Draw("Greater"), Rgba(0, 0, 0, 255)) << "0.5 is not greater than 0.75";
    EXPECT_THAT(Draw("Less"), Rgba(255, 255, 255, 255));
    // The draw before left white behind, so the target goes back to black; otherwise a rejected
    // draw could not be told from a passed one.
    Clear(0, 0, 0, 1);
    // Resets the stencil alone; the depth argument is unused without CLEAR_DEPTH, and the state
    // turns the depth test off anyway.
    m_context->ClearDepthStencilView(m_dsv, CLEAR_STENCIL, 1, 3);
    EXPECT_THAT(Draw("Stencil3"), Rgba(255, 255, 255, 255)) << "stencil 3 equals the reference";
    Clear(0, 0, 0, 1);
    // With 2 in the buffer the reference of 3 no longer matches, so the draw must leave the black
    // of the clear.
    m_context->ClearDepthStencilView(m_dsv, CLEAR_STENCIL, 1, 2);
    EXPECT_THAT(Draw("Stencil3"), Rgba(0, 0, 0, 255));
    EffectPassDesc pass;
    m_effect->GetTechniqueByName("Stencil3")->GetPassByIndex(0)->GetDesc(&pass);
    EXPECT_EQ(pass.StencilRef, 3u);
}

TEST_F(GpuEffectDrawTest, TechniqueWithTwoPasses)
{
    ASSERT_NE(Make(StatesEffect()), nullptr);
    EffectTechnique* t = m_effect->GetTechniqueByName("TwoPasses");
    ASSERT_NE(t, nullptr);
    EffectTechniqueDesc desc;
    t->GetDesc(&desc);
    EXPECT_EQ(desc.Passes, 2u);
    // An index past the last pass gives null, which ApplyPass and the tests can check for.
    EXPECT_EQ(t->GetPassByIndex(2), nullptr);
    EXPECT_EQ(t->GetPassByName("AddGreen"), t->GetPassByIndex(1));
    const float red[4] = {1, 0, 0, 1};
    Var("Colour")->AsVector()->SetFloatVector(red);
    // The first pass writes (1, 0, 0, 1) and the second adds (0, 1, 0, 0). Colours add up to
    // yellow, while alpha is replaced by the second pass's 0.
    EXPECT_THAT(Draw("TwoPasses"), Rgba(255, 255, 0, 0));
    // The full-screen triangle runs clockwise on screen: a front face, culled.
    Clear(0, 0, 0, 1);
    EXPECT_THAT(Draw("Culled"), Rgba(0, 0, 0, 255));
}

// An apply whose bindings are all still in place binds nothing again; it
// must draw what a whole apply draws whatever changed in between. Each step
// changes something (or nothing), sets a colour of its own (so a stale
// binding shows) and draws; the run with repeated applies skipped and the
// run with every apply whole give the same texels.
TEST_F(GpuEffectDrawTest, SkippedRepeatedAppliesDrawAsWholeApplies)
{
    const std::string fx = ReadTestEffect("repeated-applies.fx");
    ASSERT_NE(Make(fx), nullptr);
    // Two one-texel textures, filled by clearing them.
    Ref<Texture2D> textures[2] = {MakeTarget(1, 1), MakeTarget(1, 1)};
    Ref<ShaderResourceView> views[2];
    Ref<RenderTargetView> targets[2];
    const float fills[2][4] = {{1, 0.5f, 0, 1}, {0, 0.5f, 1, 1}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(m_device->CreateShaderResourceView(textures[i], nullptr, views[i].Put()), S_OK);
        ASSERT_EQ(m_device->CreateRenderTargetView(textures[i], nullptr, targets[i].Put()), S_OK);
        m_context->ClearRenderTargetView(targets[i], fills[i]);
    }
    BlendDesc additive;
    additive.RenderTarget[0].BlendEnable = true;
    additive.RenderTarget[0].SrcBlend = BLEND_ONE;
    additive.RenderTarget[0].DestBlend = BLEND_ONE;
    Ref<BlendState> addState;
    ASSERT_EQ(m_device->CreateBlendState(&additive, addState.Put()), S_OK);
    // Kept at hand for the step that applies the pass at an unusual moment, without drawing.
    EffectPass* mainPass = m_effect->GetTechniqueByName("Main")->GetPassByIndex(0);
    // Binds the target without a depth view. Steps that change the output or clear the state must
    // call it, or the next draw would miss the target.
    auto restoreOutput = [&] {
        RenderTargetView* rtvs[] = {m_rtv};
        m_context->OMSetRenderTargets(1, rtvs, nullptr);
    };

    // A change made before a draw. Steps build on each other: the variable keeps the second
    // texture from the step "another texture" until the last step brings the first one back, so
    // their order matters.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first draw", [] {}},
        {"nothing changed", [] {}},
        {"nothing changed again", [] {}},
        {"another texture", [&] { Var("Tex")->AsShaderResource()->SetResource(views[1]); }},
        {"another technique drawn between", [&] { Draw("Other"); }},
        {"read slots rebound by hand",
         [&] {
             ShaderResourceView* others[8] = {};
             // The variable holds the second texture at this point, so if the next apply wrongly
             // trusted its old bindings, the first texture's colours would appear.
             for (ShaderResourceView*& v : others) v = views[0];
             m_context->PSSetShaderResources(0, 8, others);
         }},
        {"a blend state set by hand", [&] { m_context->OMSetBlendState(addState, nullptr, 0xFFFFFFFFu); }},
        {"the pixel shader taken away by hand", [&] { m_context->PSSetShader(nullptr); }},
        {"the texture applied while it was the output",
         [&] {
             // This texture is the one the pass reads. Direct3D does not keep a texture bound for
             // reading and as output at once, so an apply at this moment must not be remembered as
             // having its binding in place.
             RenderTargetView* rtvs[] = {targets[1]};
             m_context->OMSetRenderTargets(1, rtvs, nullptr);
             mainPass->Apply(0, m_context);
             restoreOutput();
         }},
        {"the texture emptied and set again",
         [&] {
             // The variable ends up with the view it had before, but passes through null on the
             // way.
             Var("Tex")->AsShaderResource()->SetResource(nullptr);
             Var("Tex")->AsShaderResource()->SetResource(views[1]);
         }},
        {"the state cleared",
         [&] {
             // This also drops the viewport, the topology and the output, which the passes do not
             // set; they are put back here so that a missing picture can only come from the
             // effect's own bindings.
             m_context->ClearState();
             Viewport vp{0, 0, float(kSize), float(kSize), 0, 1};
             m_context->RSSetViewports(1, &vp);
             m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
             restoreOutput();
         }},
        {"the first texture back", [&] { Var("Tex")->AsShaderResource()->SetResource(views[0]); }},
    };

    auto run = [&](bool skipped) {
        // The switch belongs to the class and not to one pass, so it acts on the passes of all
        // effects.
        EffectPass::SetRepeatedAppliesSkipped(skipped);
        // Both runs begin from a cleared state with the first texture set, so nothing left over
        // from one run can make the other differ.
        m_context->ClearState();
        Viewport vp{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &vp);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        restoreOutput();
        Var("Tex")->AsShaderResource()->SetResource(views[0]);
        std::vector<std::array<int, 4>> texels;
        for (size_t i = 0; i < std::size(steps); ++i) {
            steps[i].change();
            // Red and blue fall by 0.05 per step, so a draw that missed its colour upload shows
            // the step before. Green stays at 1 and gives 128 throughout.
            const float colour[4] = {1.0f - 0.05f * float(i), 1, 1.0f - 0.05f * float(i), 1};
            Var("Colour")->AsVector()->SetFloatVector(colour);
            texels.push_back(Draw("Main"));
        }
        // Skipping is turned on again after each run, so the tests that follow do not inherit the
        // whole applies.
        EffectPass::SetRepeatedAppliesSkipped(true);
        return texels;
    };
    const std::vector<std::array<int, 4>> skipped = run(true), whole = run(false);
    ASSERT_EQ(skipped.size(), whole.size());
    // Comparison is exact, without the tolerance of Rgba, since both runs must execute the same
    // draws.
    for (size_t i = 0; i < skipped.size(); ++i) EXPECT_EQ(skipped[i], whole[i]) << steps[i].what;
    // The texels are the shader's: the texture times the step's colour.
    EXPECT_THAT(whole[1], Rgba(242, 128, 0, 255));
    EXPECT_THAT(whole[3], Rgba(0, 128, 217, 255));
    EXPECT_THAT(whole[11], Rgba(115, 128, 0, 255));
}

// Names the translation reserves and a structure declared after code that
// reads the loose globals (generated shading code) read the values set.
TEST_F(GpuEffectTest, RenamedNamesAndMovedStructuresReadWhatWasSet)
{
    ASSERT_NE(Make(R"(
float A;
float Twice() { return A * 2; }
struct Inner { float y; };
struct Material { float4 Colour; Inner I; };
Material M;
float2 centroid;
RWStructuredBuffer<float4> Result;
struct Hit { float3 point; };
[numthreads(1, 1, 1)]
void CS()
{
    Hit h;
    h.point = float3(centroid, Twice());
    Result[0] = float4(h.point, M.I.y);
    Result[1] = M.Colour;
}
technique11 Run { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)"),
              nullptr);
    Var("A")->AsScalar()->SetFloat(1.5f);
    const float centroid[2] = {7, 8};
    Var("centroid")->AsVector()->SetFloatVector(centroid);
    // Colour in the first register, I.y at the start of the second.
    const float material[5] = {0.25f, 0.5f, 0.75f, 1, 9};
    Var("M")->SetRawValue(material, 0, sizeof(material));
    // The first element is centroid, then Twice() as 1.5 * 2 = 3, then I.y; the second is Colour
    // unchanged. The comparison is exact because these values are exact in binary.
    EXPECT_EQ(RunCompute("Run", 2), (std::vector<float>{7, 8, 3, 9, 0.25f, 0.5f, 0.75f, 1}));
}

// ---------------------------------------------------------------- compute

TEST_F(GpuEffectTest, StructuredAndAppendBuffersInCompute)
{
    ASSERT_NE(Make(R"(
struct Item { float Value; uint Index; float2 Pad; };
StructuredBuffer<Item> Input;
AppendStructuredBuffer<Item> Kept;
RWByteAddressBuffer Total;
float Threshold;
[numthreads(64, 1, 1)]
void Filter(uint3 id : SV_DispatchThreadID)
{
    Item item = Input[id.x];
    if (item.Value > Threshold) {
        Kept.Append(item);
        Total.InterlockedAdd(0, 1);
    }
}
technique11 Run { pass P { SetComputeShader(CompileShader(cs_5_0, Filter())); } }
)"),
              nullptr);
    // Must match the shader's Item byte for byte. Structured buffers are tightly packed, so the
    // stride is 16.
    struct Item {
        float value;
        uint32_t index;
        float pad[2];
    };
    std::vector<Item> items(64);
    for (uint32_t i = 0; i < 64; ++i) items[i] = {float(i), i, {0, 0}};
    Ref<Buffer> input = Structured(64, sizeof(Item), items.data(), BIND_SHADER_RESOURCE);
    Ref<Buffer> kept = Structured(64, sizeof(Item), nullptr, BIND_UNORDERED_ACCESS);
    BufferDesc totalDesc;
    totalDesc.ByteWidth = 16;
    totalDesc.BindFlags = BIND_UNORDERED_ACCESS;
    totalDesc.MiscFlags = RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    // The atomic add counts up from what is in the buffer, so it has to begin at zero.
    const uint32_t zero[4] = {};
    SubresourceData zeroInit{zero, 0, 0};
    Ref<Buffer> total;
    ASSERT_EQ(m_device->CreateBuffer(&totalDesc, &zeroInit, total.Put()), S_OK);
    Ref<ShaderResourceView> inputView;
    ASSERT_EQ(m_device->CreateShaderResourceView(input, nullptr, inputView.Put()), S_OK);
    UnorderedAccessViewDesc appendDesc;
    appendDesc.ViewDimension = UAV_DIMENSION_BUFFER;
    appendDesc.NumElements = 64;
    // The flag gives the view its hidden counter. Append advances it and CopyStructureCount reads
    // it; the data buffer itself does not show how many items are valid.
    appendDesc.Flags = BUFFER_UAV_FLAG_APPEND;
    Ref<UnorderedAccessView> keptView, totalView;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(kept, &appendDesc, keptView.Put()), S_OK);
    UnorderedAccessViewDesc rawDesc;
    // Raw views address the buffer as 32-bit words, so the 16 bytes are four elements.
    rawDesc.Format = FORMAT_R32_TYPELESS;
    rawDesc.ViewDimension = UAV_DIMENSION_BUFFER;
    rawDesc.NumElements = 4;
    rawDesc.Flags = BUFFER_UAV_FLAG_RAW;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(total, &rawDesc, totalView.Put()), S_OK);
    Var("Input")->AsShaderResource()->SetResource(inputView);
    Var("Kept")->AsUnorderedAccessView()->SetUnorderedAccessView(keptView);
    Var("Total")->AsUnorderedAccessView()->SetUnorderedAccessView(totalView);
    // Between two item values, so no comparison hangs on equality: items 41 to 63 pass, which are
    // 23.
    Var("Threshold")->AsScalar()->SetFloat(40.5f);
    ApplyPass("Run");
    m_context->Dispatch(1, 1, 1);

    BufferDesc countDesc;
    countDesc.ByteWidth = 16;
    countDesc.BindFlags = BIND_UNORDERED_ACCESS;
    countDesc.MiscFlags = RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    Ref<Buffer> count;
    ASSERT_EQ(m_device->CreateBuffer(&countDesc, nullptr, count.Put()), S_OK);
    // Copies the counter into the first word of a buffer that can be read back like the others.
    m_context->CopyStructureCount(count, 0, keptView);
    EXPECT_EQ(ReadBuffer<uint32_t>(count)[0], 23u);
    EXPECT_EQ(ReadBuffer<uint32_t>(total)[0], 23u);
    std::vector<Item> out = ReadBuffer<Item>(kept);
    std::vector<uint32_t> indices;
    // The buffer has room for 64 items, but just the first 23 were appended; the rest was never
    // given a value.
    for (uint32_t i = 0; i < 23; ++i) {
        EXPECT_FLOAT_EQ(out[i].value, float(out[i].index));
        indices.push_back(out[i].index);
    }
    // Threads append in no fixed order, so the set of indices is checked after sorting. That also
    // catches an item stored twice in place of another.
    std::sort(indices.begin(), indices.end());
    for (uint32_t i = 0; i < 23; ++i) EXPECT_EQ(indices[i], 41 + i);
    // Null unbinds; nothing is held by the effect afterwards.
    EXPECT_EQ(Var("Input")->AsShaderResource()->SetResource(nullptr), S_OK);
    // A pointer that is not null and is never followed: a getter that left its output alone would
    // be caught by the check below.
    ShaderResourceView* held = reinterpret_cast<ShaderResourceView*>(1);
    Var("Input")->AsShaderResource()->GetResource(&held);
    EXPECT_EQ(held, nullptr);
}

// ---------------------------------------------------------------- layouts

TEST_F(GpuEffectDrawTest, InputLayoutsMatchThePassSignature)
{
    ASSERT_NE(Make(R"(
struct VIn { float3 Pos : POSITION; float4 Col : COLOR0; float2 Shift : TEXCOORD1; };
struct VOut { float4 Pos : SV_Position; float4 Col : COLOR0; };
VOut VS(VIn v) { VOut o; o.Pos = float4(v.Pos.xy + v.Shift, v.Pos.z, 1); o.Col = v.Col; return o; }
float4 PS(VOut v) : SV_Target { return v.Col; }
technique11 Draw { pass P { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
technique11 Compute { pass P { } }
)"),
              nullptr);
    EffectPassDesc pass;
    m_effect->GetTechniqueByName("Draw")->GetPassByIndex(0)->GetDesc(&pass);
    // The signature describes the vertex shader's inputs, and a layout is checked against it when
    // it is created, before any draw.
    ASSERT_NE(pass.pIAInputSignature, nullptr);
    // Offsets follow the vertex below: 12 bytes of position, 16 of colour from 12, 8 of shift from
    // 28, which makes a stride of 36.
    InputElementDesc full[] = {
        {"POSITION", 0, FORMAT_R32G32B32_FLOAT, 0, 0, INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, FORMAT_R32G32B32A32_FLOAT, 0, 12, INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 1, FORMAT_R32G32_FLOAT, 0, 28, INPUT_PER_VERTEX_DATA, 0},
    };
    Ref<InputLayout> layout;
    ASSERT_EQ(m_device->CreateInputLayout(full, 3, pass.pIAInputSignature, pass.IAInputSignatureSize, layout.Put()), S_OK);
    {
        GpuLogCapture log;
        // Leaves out TEXCOORD1, which the shader reads. Creation must fail, and the log must name
        // the element with its index so that the reader can find it.
        InputElementDesc missing[] = {full[0], full[1]};
        Ref<InputLayout> none;
        EXPECT_NE(m_device->CreateInputLayout(missing, 2, pass.pIAInputSignature, pass.IAInputSignatureSize, none.Put()), S_OK);
        EXPECT_EQ(none.Get(), nullptr);
        EXPECT_TRUE(log.Contains("TEXCOORD1"));
    }
    EffectPassDesc computePass;
    m_effect->GetTechniqueByName("Compute")->GetPassByIndex(0)->GetDesc(&computePass);
    // A pass without a vertex shader has no inputs to describe, so callers must check for null
    // before creating a layout.
    EXPECT_EQ(computePass.pIAInputSignature, nullptr);

    // One triangle covering the centre, in yellow.
    const float vertices[] = {-1, -1, 0.5f, 1, 1, 0, 1, 0, 0,   -1, 3, 0.5f, 1, 1, 0, 1, 0, 0,
                              3, -1, 0.5f, 1, 1, 0, 1, 0, 0};
    BufferDesc desc;
    desc.ByteWidth = sizeof(vertices);
    desc.BindFlags = BIND_VERTEX_BUFFER;
    SubresourceData init{vertices, 0, 0};
    Ref<Buffer> vb;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &init, vb.Put()), S_OK);
    Buffer* buffers[] = {vb};
    uint32_t stride = 36, offset = 0;
    m_context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    m_context->IASetInputLayout(layout);
    ASSERT_EQ(m_effect->GetTechniqueByName("Draw")->GetPassByIndex(0)->Apply(0, m_context), S_OK);
    m_context->Draw(3, 0);
    std::vector<uint8_t> pixels = Read(m_target);
    EXPECT_TRUE(Near(pixels, kSize, kSize / 2, kSize / 2, {255, 255, 0, 255}));
}

// ---------------------------------------------------------------- blobs

TEST_F(GpuEffectTest, RecreatedFromItsBlobWithoutCompiling)
{
    // The compiler is called just once; both effects below are created from bytes alone.
    std::vector<uint8_t> blob = CompileEffect(kPackingFx);
    ASSERT_FALSE(blob.empty());
    Ref<Effect> first, second;
    ASSERT_EQ(CreateEffectFromMemory(blob.data(), blob.size(), 0, m_device, first.Put()), S_OK);
    // The copy lies at another address, so the blob must work without depending on where it was
    // compiled to.
    std::vector<uint8_t> stored(blob); // as a cache file would give it back
    ASSERT_EQ(CreateEffectFromMemory(stored.data(), stored.size(), 0, m_device, second.Put()), S_OK);
    // Var and RunCompute work on m_effect, which is still null up to here because Make was not
    // used.
    m_effect = std::move(second);
    Var("A")->AsScalar()->SetFloat(42);
    std::vector<float> r = RunCompute("Packing", 8);
    EXPECT_FLOAT_EQ(r[0], 42);
}

TEST_F(GpuEffectTest, DirectXBytecodeAndDamagedBlobsAreRefused)
{
    std::vector<uint8_t> blob = CompileEffect(kPackingFx);
    GpuLogCapture log;
    Ref<Effect> effect;
    // Carries the tag of Direct3D shader bytecode, so the refusal can say what was handed in
    // instead of just calling it damaged.
    const uint8_t dxbc[] = {'D', 'X', 'B', 'C', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(CreateEffectFromMemory(dxbc, sizeof(dxbc), 0, m_device, effect.Put()), E_INVALIDARG);
    EXPECT_TRUE(log.Contains("Direct3D effect bytecode is not supported"));
    const uint8_t fx50[] = {0x01, 0x20, 0xFF, 0xFE, 0, 0, 0, 0};
    EXPECT_EQ(CreateEffectFromMemory(fx50, sizeof(fx50), 0, m_device, effect.Put()), E_INVALIDARG);
    // Cuts near the beginning, in the middle and one byte before the end. The last one shows that
    // a blob short by a single byte is noticed too.
    for (size_t cut : {size_t(9), blob.size() / 2, blob.size() - 1})
        EXPECT_EQ(CreateEffectFromMemory(blob.data(), cut, 0, m_device, effect.Put()), E_INVALIDARG) << cut;
    std::vector<uint8_t> newer(blob);
    // Byte 4 lies in the format version, as the message below shows. The rest of the blob is
    // intact, so the version alone must cause the refusal.
    newer[4] = 99;
    EXPECT_EQ(CreateEffectFromMemory(newer.data(), newer.size(), 0, m_device, effect.Put()), E_INVALIDARG);
    EXPECT_TRUE(log.Contains("version 99"));
    // One reference is used for every attempt, so none of the refused blobs may have left an
    // effect in it.
    EXPECT_EQ(effect.Get(), nullptr);
}

} // namespace

TEST_F(GpuEffectTest, IntegerMembersOfStructuresInConstantBuffers)
{
    // Integer, bool, integer-array and nested-structure members read by
    // member, by element and as whole structures, at Direct3D's offsets
    // (Size packs behind the nested structure, N behind a float4); a loose
    // global whose structure is declared after the first loose global.
    ASSERT_NE(Make(R"(
struct Inner { uint Mask; float Scale; };
struct Light { float3 Colour; int Index; bool On; Inner In; uint2 Size; };
float Pre;
struct Late { float4 V; uint N; int Steps[2]; };
Late Tail;
struct Xf { row_major float2x3 R; float2x3 C; float K; };
cbuffer Lights { Light L[2]; Light Single; Xf X; };
RWStructuredBuffer<float4> Result;
[numthreads(1, 1, 1)]
void CS()
{
    Result[0] = float4(L[1].Index, L[1].On ? 1 : 0, L[1].In.Mask, L[1].Size.y);
    Light copy = L[0];
    Result[1] = float4(copy.Index, copy.In.Mask, copy.Colour.z, copy.In.Scale);
    Result[2] = float4(Tail.V.x, Tail.N, Pre, Single.In.Mask >> 1);
    Result[3] = float4(L[Tail.N].Index, L[Tail.N - 1].Size.x, Tail.Steps[Tail.N], Tail.Steps[0]);
    Result[4] = float4(X.R[1][2], X.C[1][0], X.C[0][2], X.K);
}
technique11 Run { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)"),
              nullptr);
    // Direct3D packing: Light is 48 bytes (In at 32, Size at 40); Tail starts a register.
    EffectVariableDesc desc;
    ASSERT_EQ(Var("Single")->GetDesc(&desc), S_OK);
    // L is two Lights of 48 bytes, so Single follows at 96 and X at 96 + 48 = 144.
    EXPECT_EQ(desc.BufferOffset, 96u);
    ASSERT_EQ(Var("Tail")->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferOffset, 16u);
    // Lays out one Light by hand at the offsets the shader must use. Bytes that are not named stay
    // zero, among them the gap between On at 16 and In, which begins a new register at 32.
    auto light = [](float colourZ, int32_t index, uint32_t on, uint32_t mask, float scale, uint32_t sx, uint32_t sy) {
        uint8_t bytes[48] = {};
        auto put = [&](uint32_t at, const void* v) { std::memcpy(bytes + at, v, 4); };
        put(8, &colourZ);
        put(12, &index);
        // A bool in a constant buffer is a whole 32-bit word, so it is passed as a uint32_t and
        // not as a C++ bool.
        put(16, &on);
        put(32, &mask);
        put(36, &scale);
        put(40, &sx);
        put(44, &sy);
        return std::vector<uint8_t>(bytes, bytes + 48);
    };
    std::vector<uint8_t> lights = light(0.3f, -5, 0, 0xFF, 2.5f, 7, 8);
    std::vector<uint8_t> second = light(0, 9, 1, 0x10, 0, 3, 4);
    // An array of structures is plain concatenation here, since 48 is already a multiple of the
    // 16-byte register.
    lights.insert(lights.end(), second.begin(), second.end());
    ASSERT_EQ(Var("L")->SetRawValue(lights.data(), 0, uint32_t(lights.size())), S_OK);
    std::vector<uint8_t> single = light(0, 0, 0, 6, 0, 0, 0);
    ASSERT_EQ(Var("Single")->SetRawValue(single.data(), 0, 48), S_OK);
    // V takes 16 bytes, N is at 16, and the array begins a register at 32 with its second element
    // at 48. That element ends at 52, so the variable is not padded to 64.
    uint8_t tail[52] = {};
    const float vx = 1.5f;
    // The shader also uses this value as an index: L[Tail.N] is the second light and L[Tail.N - 1]
    // the first.
    const uint32_t n = 1;
    const int32_t steps[2] = {-2, 11};
    std::memcpy(tail, &vx, 4);
    std::memcpy(tail + 16, &n, 4);
    std::memcpy(tail + 32, &steps[0], 4);
    std::memcpy(tail + 48, &steps[1], 4);
    ASSERT_EQ(Var("Tail")->SetRawValue(tail, 0, sizeof(tail)), S_OK);
    Var("Pre")->AsScalar()->SetFloat(0.75f);
    // Matrices inside a structure: R row by row, C column by column, K behind C's last column.
    ASSERT_EQ(Var("X")->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferOffset, 144u);
    // Two rows of R, each padded to four floats, then the three columns of C: (10, 20), (11, 21),
    // (12, 22). K is float 18, at byte 72, in the register of the last column.
    float xf[19] = {1, 2, 3, 0, 4, 5, 6, 0, 10, 20, 0, 0, 11, 21, 0, 0, 12, 22, 0.5f};
    ASSERT_EQ(Var("X")->SetRawValue(xf, 0, sizeof(xf)), S_OK);
    std::vector<float> r = RunCompute("Run", 5);
    ASSERT_EQ(r.size(), 20u);
    EXPECT_THAT(std::vector<float>(r.begin(), r.begin() + 4), ::testing::ElementsAre(9, 1, 16, 4));
    EXPECT_THAT(std::vector<float>(r.begin() + 4, r.begin() + 8), ::testing::ElementsAre(-5, 255, 0.3f, 2.5f));
    EXPECT_THAT(std::vector<float>(r.begin() + 8, r.begin() + 12), ::testing::ElementsAre(1.5f, 1, 0.75f, 3));
    // An index of 1 picks the second light's Index, 9, and the second step, 11; an index of 0
    // picks the first light's Size.x, 7, and the first step, -2.
    EXPECT_THAT(std::vector<float>(r.begin() + 12, r.begin() + 16), ::testing::ElementsAre(9, 7, 11, -2));
    // R[1][2] is the last of row 1, so 6. C[1][0] is 20 and C[0][2] is 12; reading C row by row
    // would give other numbers.
    EXPECT_THAT(std::vector<float>(r.begin() + 16, r.begin() + 20), ::testing::ElementsAre(6, 20, 12, 0.5f));
}

TEST_F(GpuEffectTest, ArraysOfStructuresReadAtRunTimeIndices)
{
    // Elements of arrays inside a constant-buffer structure picked by an
    // index known only when the shader runs: members, whole elements (with a
    // matrix, a bool and a nested array), nested run-time indices, an index
    // read from the buffer itself, an index with a side effect, and the whole
    // structure copied; Scale is an array of scalars (elements do not fill
    // their registers).
    ASSERT_NE(Make(R"(
struct Item { float3 Dir; uint Flags; float4 Colour; };
struct Slot { float4 Taps[2]; int Id; bool On; float2 M0; float2x2 M; float2 Tail; };
struct Set { Item Items[3]; Slot Slots[2]; uint Count; float Scale[2]; };
cbuffer B { Set S; };
RWStructuredBuffer<float4> Result;
[numthreads(1, 1, 1)]
void CS()
{
    uint k = S.Count;
    Result[0] = float4(S.Items[k].Dir, S.Items[k].Flags);
    Item it = S.Items[k + 1];
    Result[1] = float4(it.Colour.yz, it.Flags, it.Dir.x);
    Slot sl = S.Slots[k];
    Result[2] = float4(sl.Taps[1].w, sl.Id, sl.On ? 1 : 0, sl.M[1][0]);
    Result[3] = float4(S.Slots[k - 1].Taps[k].x, S.Slots[k].M[0][1], S.Scale[k], S.Slots[0].Tail.y);
    Result[4] = float4(S.Count, S.Items[S.Count].Colour.x, S.Items[k].Colour[2], S.Items[k - 1].Flags);
    uint m = 0;
    float v = S.Items[m++].Dir.y;
    Set all = S;
    Result[5] = float4(v, m, all.Items[k].Dir.z, all.Slots[1].Id);
}
technique11 Run { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)"),
              nullptr);
    // Item: 32 bytes; Slot: 80 (M's columns at 48 and 64, Tail at 72); Set:
    // Items at 0, Slots at 96, Count at 256, Scale at 272 and 288.
    uint8_t set[292] = {};
    auto put = [&](uint32_t at, auto value) {
        // The type of the argument decides which bits are stored. A double or a bool would have
        // the wrong size and is stopped when the test is compiled.
        static_assert(sizeof(value) == 4);
        std::memcpy(set + at, &value, 4);
    };
    // Numbers are made from the element and the component, so a wrong index gives a different
    // value: Items[1].Dir is (11, 12, 13), and Items[2].Colour begins at 40.5.
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t c = 0; c < 3; ++c) put(32 * i + 4 * c, float(10 * i + c + 1));
        put(32 * i + 12, uint32_t(100 + i));
        for (uint32_t c = 0; c < 4; ++c) put(32 * i + 16 + 4 * c, float(20 * i + c) + 0.5f);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // The slots begin behind three items of 32 bytes and are 80 bytes apart, so Slots[1] is at
        // 176.
        uint32_t at = 96 + 80 * i;
        for (uint32_t c = 0; c < 8; ++c) put(at + 4 * c, float(30 * i + c + 1));
        put(at + 32, -int32_t(i + 7));
        put(at + 36, uint32_t(i));
        // Column-major: (M[0][0], M[1][0]) then (M[0][1], M[1][1]).
        for (uint32_t c = 0; c < 2; ++c) put(at + 48 + 4 * c, float(40 * i + c + 1));
        for (uint32_t c = 0; c < 2; ++c) put(at + 64 + 4 * c, float(40 * i + c + 3));
        for (uint32_t c = 0; c < 2; ++c) put(at + 72 + 4 * c, float(50 * i + c + 1));
    }
    // Count is also the index the shader works with, so k is 1 throughout; k - 1 and k + 1 reach
    // the neighbouring elements.
    put(256, uint32_t(1));
    put(272, 0.25f);
    put(288, 0.75f);
    ASSERT_EQ(Var("S")->SetRawValue(set, 0, sizeof(set)), S_OK);
    std::vector<float> r = RunCompute("Run", 6);
    ASSERT_EQ(r.size(), 24u);
    auto row = [&](size_t i) { return std::vector<float>(r.begin() + 4 * i, r.begin() + 4 * i + 4); };
    EXPECT_THAT(row(0), ::testing::ElementsAre(11, 12, 13, 101));
    EXPECT_THAT(row(1), ::testing::ElementsAre(41.5f, 42.5f, 102, 21));
    // Slots[1]: the last of its eight tap values is 30 + 7 + 1 = 38, Id is -(1 + 7), and M[1][0],
    // the second value of the first column, is 40 + 1 + 1 = 42.
    EXPECT_THAT(row(2), ::testing::ElementsAre(38, -8, 1, 42));
    EXPECT_THAT(row(3), ::testing::ElementsAre(5, 43, 0.75f, 2));
    EXPECT_THAT(row(4), ::testing::ElementsAre(1, 20.5f, 22.5f, 100));
    // The 2 is Items[0].Dir.y, read before the increment. The 1 behind it shows that m++ ran once,
    // even if the access is split into several reads.
    EXPECT_THAT(row(5), ::testing::ElementsAre(2, 1, 13, -8));
}

// ---------------------------------------------------------------- tessellation

// The effect (tests/data/platform_gpu/tessellation-patches.fx) lifts the
// inside of a triangle along the bottom edge in its domain stage.
TEST_F(GpuEffectDrawTest, PatchesGoThroughTheTessellationStagesAndNothingElseDoes)
{
    const std::string fx = ReadTestEffect("tessellation-patches.fx");
    ASSERT_FALSE(fx.empty());
    ASSERT_NE(Make(fx.c_str()), nullptr);
    struct Case {
        const char* technique;
        float factor;
        PrimitiveTopology topology;
        // A value of -1 stands for a picture whose first covered row must merely lie above the
        // middle, since the exact row depends on how the patch is divided.
        int top;         // the first covered row (0 at the top), kSize for none
        const char* log; // what the layer reports, or nothing
    } cases[] = {
        // Without interior points the apex (y = -0.5) stays at row 12.
        {"Patches", 1, PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, 12, nullptr},
        // Interior points rise: above the middle of the target.
        {"Patches", 8, PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, -1, nullptr},
        {"Plain", 8, PRIMITIVE_TOPOLOGY_TRIANGLELIST, 12, nullptr},
        // Mixed draws are dropped.
        {"Plain", 8, PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, int(kSize), "patch draw without hull"},
        {"Patches", 8, PRIMITIVE_TOPOLOGY_TRIANGLELIST, int(kSize), "without a patch topology"},
    };
    for (const Case& c : cases) {
        Clear(0, 0, 0, 1);
        // Set for the plain technique as well: with a factor of 8 it must still stop at row 12, so
        // the factor acts through the patch stages alone.
        Var("Factor")->AsScalar()->SetFloat(c.factor);
        // A new capture for each case, so a message from one case cannot satisfy the next.
        GpuLogCapture log;
        m_context->IASetInputLayout(nullptr);
        // Three vertices are either one triangle or the control points of one patch, so the same
        // Draw(3, 0) serves every case.
        m_context->IASetPrimitiveTopology(c.topology);
        ASSERT_EQ(m_effect->GetTechniqueByName(c.technique)->GetPassByIndex(0)->Apply(0, m_context), S_OK);
        m_context->Draw(3, 0);
        // Goes back to the topology that SetUp chose, even after a draw that was dropped.
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const std::vector<uint8_t> pixels = Read(m_target);
        // Begins as "nothing covered". The search runs down from the top row and ends after the
        // first row with a texel that is not black. Clip y = -0.5 falls on row (1 + 0.5) / 2 * 16
        // = 12.
        int top = int(kSize);
        for (uint32_t y = 0; y < kSize && top == int(kSize); ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                if (pixels[(y * kSize + x) * 4] + pixels[(y * kSize + x) * 4 + 1] + pixels[(y * kSize + x) * 4 + 2])
                    top = int(y);
        const std::string what = std::string(c.technique) + " " + std::to_string(c.factor) + " " +
                                 std::to_string(int(c.topology));
        if (c.top >= 0) {
            EXPECT_EQ(top, c.top) << what;
        } else {
            EXPECT_LT(top, int(kSize) / 2) << what;
        }
        // Checked in both directions: a dropped draw must be reported, and a valid one must not
        // be.
        EXPECT_EQ(log.Contains("skipped"), c.log != nullptr) << what;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << what;
        }
        if (top < int(kSize)) {
            // Near the first corner its red, carried through the control points.
            const uint8_t* corner = &pixels[((kSize - 1) * kSize + 1) * 4];
            EXPECT_GT(corner[0], 180) << what;
            EXPECT_LT(corner[1] + corner[2], 80) << what;
        }
    }
}
