// The effect front end and compiler without a device: what it records of
// techniques, passes, states and variables, the shader stages it compiles,
// the messages of source it refuses, and the compiled blob's round trip.
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/gpu/effects/EffectParser.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace Tessarine::Platform::Gpu;

namespace {

// Runs the front end alone on a piece of source. Without an errors pointer a refusal fails the
// test; with one, the messages are handed to the caller, who has to check them, since the success
// flag is not returned. The failure is not fatal, so a source comes back in either case, possibly
// incomplete.
EffectSource Parse(const std::string& text, std::string* errors = nullptr, uint32_t flags = 0)
{
    EffectSource source;
    std::string messages;
    bool ok = EffectParser::Parse(text, "front.fx", flags, source, messages);
    if (errors) *errors = messages;
    else EXPECT_TRUE(ok) << messages;
    return source;
}

// Returns the first variable of that exact name, or null. The pointer leads into the vector inside
// s, so it is valid only while that EffectSource lives and is not assigned to again.
const EffectVariableInfo* Find(const EffectSource& s, const char* name)
{
    for (const EffectVariableInfo& v : s.model.variables)
        if (v.name == name) return &v;
    return nullptr;
}

// One source exercises the whole record: shaders given inline and through a variable, stages set
// to NULL or left out, annotations on a technique and on a pass, and one object of each state
// kind.
TEST(EffectFrontEndTest, RecordsTechniquesPassesAndStates)
{
    EffectSource s = Parse(R"(
BlendState Alpha { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; RenderTargetWriteMask[1] = 3; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; BackFaceStencilPass = INCR_SAT; };
RasterizerState Wire { FillMode = WIREFRAME; CullMode = NONE; DepthBias = -4; SlopeScaledDepthBias = 1.5; };
SamplerComparisonState Shadow { Filter = COMPARISON_MIN_MAG_LINEAR_MIP_POINT; ComparisonFunc = LESS_EQUAL; AddressU = MIRROR_ONCE; };
VertexShader SharedVS = CompileShader(vs_5_0, VS());
float4 VS() : SV_Position { return 0; }
float4 PS() : SV_Target { return 1; }
technique10 First <int Order = 2;>
{
    pass A <string Note = "first";> { SetVertexShader(SharedVS); SetGeometryShader(NULL); SetPixelShader(CompileShader(ps_4_0, PS()));
             SetBlendState(Alpha, float4(0.1, 0.2, 0.3, 0.4), 0x0F); SetDepthStencilState(NoDepth, 7); SetRasterizerState(Wire); }
    pass B { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
}
technique11 Second { pass { SetComputeShader(NULL); } }
)");
    ASSERT_EQ(s.model.techniques.size(), 2u);
    const EffectTechniqueInfo& first = s.model.techniques[0];
    EXPECT_EQ(first.name, "First");
    ASSERT_EQ(first.annotations.size(), 1u);
    ASSERT_EQ(first.passes.size(), 2u);
    const EffectPassInfo& a = first.passes[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.annotations.at(0).text, "first");
    // Two different absences: pass A sets the geometry shader to NULL, while it never mentions the
    // hull shader. The record keeps them apart, so code that reads these indices has to handle
    // both values.
    EXPECT_EQ(a.shaders[STAGE_GEOMETRY], EffectPassInfo::kNull);
    EXPECT_EQ(a.shaders[STAGE_HULL], EffectPassInfo::kUnset);
    // The second and third arguments of SetBlendState: the blend factor float4(0.1, 0.2, 0.3,
    // 0.4), whose last component is checked below, and the sample mask 0x0F.
    EXPECT_EQ(a.sampleMask, 0x0Fu);
    EXPECT_FLOAT_EQ(a.blendFactor[3], 0.4f);
    EXPECT_EQ(a.stencilRef, 7u);
    // One compile per entry point and stage, shared by the passes.
    ASSERT_EQ(s.shaders.size(), 2u);
    // Pass A reaches VS through the SharedVS variable and pass B compiles it inline, yet both hold
    // the same index into s.shaders. PS is asked for as ps_4_0 in one pass and ps_5_0 in the other
    // and still counts once, which gives VS + PS = 2 shaders.
    EXPECT_EQ(a.shaders[STAGE_VERTEX], first.passes[1].shaders[STAGE_VERTEX]);
    EXPECT_EQ(s.shaders[size_t(a.shaders[STAGE_VERTEX])].entry, "VS");
    // The pass has no name, so it is reached by position.
    EXPECT_EQ(s.model.techniques[1].passes.at(0).shaders[STAGE_COMPUTE], EffectPassInfo::kNull);

    const EffectVariableInfo* alpha = Find(s, "Alpha");
    // The state structures are read through this pointer below, so a missing variable has to stop
    // the test here.
    ASSERT_TRUE(alpha && alpha->hasState);
    EXPECT_TRUE(alpha->blend.RenderTarget[0].BlendEnable);
    // DestBlend was written without an index, so it applies to the other render targets too, here
    // number 5. The write mask was written as [1], so only target 1 gets 3, and target 0 keeps the
    // default of all channels.
    EXPECT_EQ(alpha->blend.RenderTarget[5].DestBlend, BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(alpha->blend.RenderTarget[1].RenderTargetWriteMask, 3);
    EXPECT_EQ(alpha->blend.RenderTarget[0].RenderTargetWriteMask, COLOR_WRITE_ENABLE_ALL);
    const EffectVariableInfo* noDepth = Find(s, "NoDepth");
    EXPECT_FALSE(noDepth->depthStencil.DepthEnable);
    EXPECT_EQ(noDepth->depthStencil.DepthWriteMask, DEPTH_WRITE_MASK_ZERO);
    // The flat field name BackFaceStencilPass lands in the nested BackFace structure.
    EXPECT_EQ(noDepth->depthStencil.BackFace.StencilPassOp, STENCIL_OP_INCR_SAT);
    const EffectVariableInfo* wire = Find(s, "Wire");
    EXPECT_EQ(wire->rasterizer.FillMode, FILL_WIREFRAME);
    // The minus sign has to be read as part of the value.
    EXPECT_EQ(wire->rasterizer.DepthBias, -4);
    EXPECT_FLOAT_EQ(wire->rasterizer.SlopeScaledDepthBias, 1.5f);
    const EffectVariableInfo* shadow = Find(s, "Shadow");
    EXPECT_EQ(shadow->sampler.Filter, FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT);
    EXPECT_EQ(shadow->sampler.ComparisonFunc, COMPARISON_LESS_EQUAL);
    EXPECT_EQ(shadow->sampler.AddressU, TEXTURE_ADDRESS_MIRROR_ONCE);
    // The effect constructs are gone from what the shader compiler sees.
    for (const char* word : {"technique", "BlendState", "SetVertexShader", "CompileShader", "Wire"})
        EXPECT_EQ(s.hlsl.find(word), std::string::npos) << word;
}

// Checks the layout of loose globals in three places that have to agree: the offsets in the model,
// the initial bytes, and the packoffset written into the HLSL.
TEST(EffectFrontEndTest, GlobalsGatherIntoOneBufferWithExplicitOffsets)
{
    EffectSource s = Parse(R"(
#pragma pack_matrix(row_major)
float4x4 World : WORLD < string UIName = "World"; >;
float3x3 Rot;
int Count = -3;
uint2 Size : VIEWPORTSIZE;
static const float Pi = 3.14159;
float Use() { return Count + Size.x + Pi; }
)");
    ASSERT_EQ(s.model.buffers.size(), 1u);
    EXPECT_EQ(s.model.buffers[0].name, "$Globals");
    // World takes bytes 0 to 63, Rot 64 to 107, Count 108 to 111 and Size 112 to 119. The end,
    // 120, is rounded up to a whole 16-byte register: 128.
    EXPECT_EQ(s.model.buffers[0].size, 128u);
    EXPECT_EQ(Find(s, "World")->type.cls, SVC_MATRIX_ROWS);
    EXPECT_EQ(Find(s, "World")->semantic, "WORLD");
    EXPECT_EQ(Find(s, "Rot")->offset, 64u);
    // Three rows of a register each, but the last row uses only its 12 bytes: 16 + 16 + 12 = 44.
    EXPECT_EQ(Find(s, "Rot")->type.size, 44u);
    // A scalar may use the free last component of Rot's final register: 64 + 44 = 108. Size needs
    // 8 bytes and would cross a register boundary there, so it could not have gone in that gap.
    EXPECT_EQ(Find(s, "Count")->offset, 108u);
    EXPECT_EQ(Find(s, "Size")->offset, 112u);
    int32_t count = 0;
    // The initial value is stored as raw integer bytes at the variable's own offset; memcpy reads
    // them without an aliasing or alignment problem.
    std::memcpy(&count, &s.model.buffers[0].initial[108], 4);
    EXPECT_EQ(count, -3);
    EXPECT_EQ(Find(s, "Pi"), nullptr) << "static globals stay in the shader";
    // Register 6, component w, is 6 * 16 + 12 = 108, the offset the model gives for Count.
    EXPECT_NE(s.hlsl.find("packoffset(c6.w)"), std::string::npos) << s.hlsl;
    // Integer globals are read through bit casts in the generated text. A cast of bits keeps the
    // stored -3 intact, where a numeric conversion would not.
    EXPECT_NE(s.hlsl.find("asint(Count)"), std::string::npos) << s.hlsl;
    EXPECT_NE(s.hlsl.find("asuint(Size)"), std::string::npos) << s.hlsl;
    // The semantic is recorded in the model and dropped from the HLSL. The search is
    // case-sensitive, so the variable World does not match.
    EXPECT_EQ(s.hlsl.find("WORLD"), std::string::npos);
}

TEST(EffectFrontEndTest, RefusesWhatItCannotRead)
{
    // The message is a fragment to look for, not the full text. Where a structure hides the
    // offending member, as in the last case, the message has to name the structure and the member,
    // S.M.
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"technique11 T { pass P { SetVertexShader(CompileShader(ps_5_0, VS())); } }", "does not fit the shader stage"},
        {"technique11 T { pass P { SetPixelShader(Missing); } }", "unknown shader Missing"},
        {"technique11 T { pass P { SetBlendState(Nothing, float4(0,0,0,0), 1); } }", "unknown state Nothing"},
        {"technique11 T { pass P { Frobnicate(1); } }", "unknown pass statement"},
        {"BlendState B { SrcBlend = PURPLE; };", "bad value 'PURPLE'"},
        {"RasterizerState R { Wobble = 1; };", "unknown rasterizer state field"},
        {"float A[0];", "array size"},
        {"Unknown X;", "unknown type 'Unknown'"},
        {"float4 f() { return 0; ", "unbalanced"},
        {"int2x2 M;", "integer matrices"},
        {"technique11 T { pass P { SetVertexShader(CompileShader(vs_5_0, VS(1))); } }", "arguments to the entry point"},
        {"float A;\nfloat A;", "redefinition of A"},
        {"struct S { int2x2 M; };\ncbuffer B { S s; };", "integer matrices in constant buffers are not supported: S.M"},
    };
    for (const Case& c : cases) {
        std::string errors;
        // Passing errors tells Parse that a refusal is expected here; the returned source is of no
        // interest.
        Parse(c.source, &errors);
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.source << " gave: " << errors;
        // rfind with position 0 can match only at the very start, so this requires the first
        // message to begin with the file name and an opening bracket.
        EXPECT_EQ(errors.rfind("front.fx(", 0), 0u) << errors;
    }
}

// B has type S, so the buffer cannot stand before S; the functions read A and B, so it cannot
// stand after them. Both sources check that order, the second with a function already between A
// and S.
TEST(EffectFrontEndTest, GlobalsFollowTheStructuresTheyAreMadeOf)
{
    // The gathered buffer goes behind the structure declared after the first
    // loose global, still ahead of the code reading them.
    EffectSource s = Parse("float A;\nstruct S { float4 V; };\nS B;\nfloat4 f() { return B.V * A; }\n");
    size_t buffer = s.hlsl.find("cbuffer");
    ASSERT_NE(buffer, std::string::npos);
    EXPECT_LT(s.hlsl.find("struct S"), buffer) << s.hlsl;
    EXPECT_LT(buffer, s.hlsl.find("float4 f()")) << s.hlsl;
    // Code between the first loose global and the structure (generated
    // shading code, say): the structure moves up with the buffer, on one
    // line, and the lines after it keep their numbers.
    s = Parse("float A;\nfloat g() { return A; }\nstruct S { float x; };\nS B;\nfloat h() { return B.x; }\n");
    // The strings differ between the two parses, so the position has to be found again.
    buffer = s.hlsl.find("cbuffer");
    ASSERT_NE(buffer, std::string::npos);
    EXPECT_LT(s.hlsl.find("struct S"), buffer) << s.hlsl;
    // g reads A and stands ahead of S in the source. For the buffer to precede g, S has to be
    // moved above g as well.
    EXPECT_LT(buffer, s.hlsl.find("float g()")) << s.hlsl;
    // In the source h is on the fifth line, so four line breaks come before it. The same count in
    // the output means that compiler messages about h still name the right line.
    EXPECT_EQ(std::count(s.hlsl.begin(), s.hlsl.begin() + s.hlsl.find("float h()"), '\n'), 4) << s.hlsl;
}

// Source the DirectX compiler takes that the translation once refused: one
// tiny effect a case, each compiling, and the variables keeping their names.
TEST(EffectCompileTest, SourceTheDirectXCompilerTakesCompiles)
{
    // Appended to every case, so each case has to define both VS and PS. A case may bring a
    // technique of its own as well, as the one with the geometry shader does.
    const char* const tail = "\ntechnique11 T { pass P { SetVertexShader(CompileShader(vs_5_0, VS()));"
                             " SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    const char* const plainPS = "float4 PS() : SV_Target { return 1; }\n";
    struct Case {
        const char* what;
        // In the first case the string is split before the letter e, because a hex escape takes in
        // every hex digit that follows and would swallow it.
        std::string source;
        const char* variable; // a variable the effect must hold, or null
    } cases[] = {
        {"bytes past ASCII in comments",
         "// Gr\xc3\xb6\xc3\x9f" "e, 90\xb0 turn\n/* caf\xe9 \xe2\x80\x9c */\n"
         "float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); } // \xff\n" + std::string(plainPS),
         nullptr},
        {"a loose global named centroid",
         "float2 centroid;\nfloat4 VS(float3 p : POSITION) : SV_Position { return float4(p.xy + centroid, p.z, 1); }\n" +
             std::string(plainPS),
         "centroid"},
        {"locals and members named point, line and linear",
         "struct Hit { float3 point; };\nfloat4 VS(float3 p : POSITION) : SV_Position\n"
         "{ Hit h; h.point = p; float linear = 2; float3 line = h.point * linear; return float4(line, 1); }\n" +
             std::string(plainPS),
         nullptr},
        {"centroid and point still modifiers before a type",
         "struct V { float4 Pos : SV_Position; centroid float2 Uv : TEXCOORD0; };\n"
         "V VS(float3 p : POSITION) { V o; o.Pos = float4(p, 1); o.Uv = p.xy; return o; }\n"
         "[maxvertexcount(1)] void GS(point V input[1], inout PointStream<V> s) { s.Append(input[0]); }\n"
         "float4 PS(V v) : SV_Target { return float4(v.Uv, 0, 1); }\n"
         "technique11 G { pass P { SetGeometryShader(CompileShader(gs_5_0, GS())); } }\n",
         nullptr},
        {"a structure-typed global after generated shading code",
         "float A;\nfloat Shade() { return A * 2; }\n// generated code ends\nstruct Inner { float y; };\n"
         "struct Material { float4 Colour; Inner I; };\nMaterial M;\n"
         "float4 VS(float3 p : POSITION) : SV_Position { return float4(p, Shade()) + M.Colour + M.I.y; }\n" +
             std::string(plainPS),
         "M"},
    };
    for (const Case& c : cases) {
        const std::string source = c.source + tail;
        std::vector<uint8_t> blob;
        std::string errors;
        // The real compile is needed here, not just the front end: a name that the translation let
        // through could still be refused when the shader text is compiled.
        EXPECT_EQ(CompileEffectFromMemory(source.data(), source.size(), "tiny.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                          &errors),
                  S_OK)
            << c.what << ": " << errors;
        if (c.variable) {
            // The names are checked with a separate run of the front end on the same text. A name
            // that had to be changed for the shader compiler still has to be found here as the
            // author of the effect wrote it.
            EffectSource parsed = Parse(source);
            EXPECT_NE(Find(parsed, c.variable), nullptr) << c.what;
        }
    }
}

// Each message names the line it is about, not the file's last line.
TEST(EffectCompileTest, MessagesNameTheLineTheyAreAbout)
{
    struct Case {
        std::string source;
        const char* expected;
    } cases[] = {
        {"float4 PS() : SV_Target { return 1; }\n\ntechnique11 X { pass P { SetPixelShader(CompileShader(ps_5_0, Nope())); } }"
         "\n\n\n",
         "tiny.fx(3): error:"},
        {"float4 PS() : SV_Target\n{\n  return Undeclared;\n}\n"
         "technique11 X { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n\n\n",
         "tiny.fx(3): error:"},
        {"float4 PS() : SV_Target { return 1; }\n// point\nBlendState B { SrcBlend = PURPLE; };\n\n\n", "tiny.fx(3): error:"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> blob;
        std::string errors;
        EXPECT_EQ(CompileEffectFromMemory(c.source.data(), c.source.size(), "tiny.fx", nullptr, nullptr, "fx_5_0", 0,
                                          &blob, &errors),
                  E_FAIL)
            << c.source;
        // The expected text has to open the messages, so the first message is the one that is
        // tested.
        EXPECT_EQ(errors.rfind(c.expected, 0), 0u) << c.source << " gave: " << errors;
    }
}

// L takes two registers: D and F share the first and C fills the second. Eight lights therefore
// take 8 * 32 = 256 bytes, and Count follows at byte 256.
TEST(EffectFrontEndTest, RunTimeIndicesReadRegistersNotWholeStructures)
{
    // A light picked by a loop counter is read from the registers holding
    // it: copying the whole buffer's structure per read costs a shader its
    // speed. A copy of the whole structure still goes through its load.
    EffectSource s = Parse("struct L { float3 D; uint F; float4 C; };\nstruct Set { L Lights[8]; uint Count; };\n"
                           "cbuffer B { Set S; };\n"
                           "float4 f(uint i)\n"
                           "{ L l = S.Lights[i]; Set all = S; return float4(l.D, S.Count + all.Count); }\n");
    // The index is scaled by the two registers of a light: i = 3 reads registers 6 and 7. It keeps
    // its brackets so that an index such as i + 1 is scaled as a whole.
    EXPECT_NE(s.hlsl.find("tess_regs_L(tess_regs_S[(i) * 2 + 0], tess_regs_S[(i) * 2 + 1])"), std::string::npos)
        << s.hlsl;
    // Count has a fixed place, so it is read directly from the member named after its byte offset,
    // 256, with a bit cast because it is an integer.
    EXPECT_NE(s.hlsl.find("asuint(S.f256)"), std::string::npos) << s.hlsl;
    EXPECT_NE(s.hlsl.find("Set all = tess_load_Set(S);"), std::string::npos) << s.hlsl;
    // Loading the whole set and then picking one light out of it is the form that must not appear.
    EXPECT_EQ(s.hlsl.find("tess_load_Set(S).Lights"), std::string::npos) << s.hlsl;
}

// The front end may not let this through to fail later with an unclear message: the error has to
// name the variable, T.
TEST(EffectCompileTest, ArraysOfTexturesAreRefusedClearly)
{
    const char* source = "Texture2D T[4];\nfloat4 PS() : SV_Target { return T[1].Load(int3(0, 0, 0)); }\n"
                         "technique11 Q { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    std::vector<uint8_t> blob;
    std::string errors;
    EXPECT_EQ(CompileEffectFromMemory(source, std::strlen(source), "array.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                      &errors),
              E_FAIL);
    EXPECT_NE(errors.find("arrays of resources are not supported: T"), std::string::npos) << errors;
}

TEST(EffectCompileTest, CompileErrorsReturnTheCompilersMessages)
{
    const char* source = "float4 PS() : SV_Target\n{\n    return Undeclared;\n}\n"
                         "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    // Filled beforehand to show that a failed compile empties the caller's blob and does not leave
    // old bytes in it.
    std::vector<uint8_t> blob{1, 2, 3};
    std::string errors;
    EXPECT_EQ(CompileEffectFromMemory(source, std::strlen(source), "broken.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                      &errors),
              E_FAIL);
    EXPECT_TRUE(blob.empty());
    // The undeclared name is on the third line of the effect's source, and the message uses that
    // line, not one of the generated text.
    EXPECT_NE(errors.find("broken.fx(3): error"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Undeclared"), std::string::npos) << errors;
    // A shader profile where an effect profile belongs is a bad argument, reported as E_INVALIDARG
    // and not as E_FAIL, even though this source would not compile either.
    EXPECT_EQ(CompileEffectFromMemory(source, std::strlen(source), "x.fx", nullptr, nullptr, "ps_5_0", 0, &blob, &errors),
              E_INVALIDARG);
}

// One pass with all five graphics stages, each handing its data on to the next. The patch
// constants read the global Tess, so the hull stage uses a constant buffer too. Other tests below
// reuse the text as a source that has to compile.
const char* const kEveryStageEffect = R"(
struct V { float4 Pos : SV_Position; float4 Col : COLOR; };
struct CP { float4 Pos : POSITION; };
struct PatchConst { float Edges[3] : SV_TessFactor; float Inside : SV_InsideTessFactor; };
float Tess = 2;
CP VS(float3 p : POSITION) { CP o; o.Pos = float4(p, 1); return o; }
PatchConst Constants(InputPatch<CP, 3> patch) { PatchConst c; c.Edges[0] = c.Edges[1] = c.Edges[2] = Tess; c.Inside = Tess; return c; }
[domain("tri")] [partitioning("integer")] [outputtopology("triangle_cw")] [outputcontrolpoints(3)] [patchconstantfunc("Constants")]
CP HS(InputPatch<CP, 3> patch, uint i : SV_OutputControlPointID) { return patch[i]; }
[domain("tri")]
V DS(PatchConst c, float3 uvw : SV_DomainLocation, const OutputPatch<CP, 3> patch)
{ V o; o.Pos = patch[0].Pos * uvw.x + patch[1].Pos * uvw.y + patch[2].Pos * uvw.z; o.Col = float4(uvw, 1); return o; }
[maxvertexcount(3)]
void GS(triangle V input[3], inout TriangleStream<V> stream) { for (int i = 0; i < 3; ++i) stream.Append(input[i]); }
float4 PS(V v) : SV_Target { return v.Col; }
technique11 Tessellated
{
    pass P
    {
        SetVertexShader(CompileShader(vs_5_0, VS())); SetHullShader(CompileShader(hs_5_0, HS()));
        SetDomainShader(CompileShader(ds_5_0, DS())); SetGeometryShader(CompileShader(gs_5_0, GS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
}
)";

// Compiles the effect, reads the blob back into a model and checks each shader inside it, then
// writes the model out again.
TEST(EffectCompileTest, EveryStageCompilesAndTheBlobRoundTrips)
{
    const char* source = kEveryStageEffect;
    std::vector<uint8_t> blob;
    std::string errors;
    ASSERT_EQ(CompileEffectFromMemory(source, std::strlen(source), "stages.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                      &errors),
              S_OK)
        << errors;
    EffectModel model;
    ASSERT_TRUE(EffectModel::Parse(blob.data(), blob.size(), model));
    // One for each CompileShader in the pass. The patch constant function belongs to the hull
    // shader and is not counted on its own.
    ASSERT_EQ(model.shaders.size(), 5u);
    const EffectPassInfo& pass = model.techniques.at(0).passes.at(0);
    // Relies on the graphics stages being numbered below STAGE_COMPUTE.
    for (uint32_t stage = 0; stage < STAGE_COMPUTE; ++stage) {
        // Negative values stand for a stage without a shader. They have to be ruled out before the
        // cast to size_t, which would turn them into huge indices.
        ASSERT_GE(pass.shaders[stage], 0) << stage;
        ShaderBlob shader;
        ASSERT_TRUE(ShaderBlob::Parse(model.shaders[size_t(pass.shaders[stage])].blob.data(),
                                      model.shaders[size_t(pass.shaders[stage])].blob.size(), shader));
        EXPECT_EQ(shader.stage, stage);
        EXPECT_NE(shader.source.find("#version 450"), std::string::npos);
    }
    ShaderBlob signature;
    // The pass carries its input signature as a shader blob of its own. VS takes a single float3 p
    // : POSITION, hence one input.
    ASSERT_TRUE(ShaderBlob::Parse(pass.signature.data(), pass.signature.size(), signature));
    ASSERT_EQ(signature.inputs.size(), 1u);
    EXPECT_EQ(signature.inputs[0].semantic, "POSITION");
    // Byte equality shows that reading keeps everything that writing put in; a field added to only
    // one side would break it.
    EXPECT_EQ(model.Serialize(), blob);
}

// The pixel shader's GLSL of a one-pass effect.
std::string PixelShaderText(const std::string& text)
{
    std::vector<uint8_t> blob;
    std::string errors;
    EffectModel model;
    ShaderBlob shader;
    // The order of the conditions matters: the blob is read only after a successful compile, and
    // the techniques only after a successful read. Failures come back as text in brackets, so that
    // the caller's expectations print the reason.
    if (CompileEffectFromMemory(text.data(), text.size(), "precise.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                &errors) != S_OK ||
        !EffectModel::Parse(blob.data(), blob.size(), model) || model.techniques.empty())
        return "(no effect) " + errors;
    const int32_t pixelIndex = model.techniques[0].passes.at(0).shaders[STAGE_PIXEL];
    // The pass may have no pixel shader, which a negative index tells; it has to be caught before
    // the cast below.
    if (pixelIndex < 0) return "(no pixel shader)";
    const auto& pixel = model.shaders.at(size_t(pixelIndex)).blob;
    return ShaderBlob::Parse(pixel.data(), pixel.size(), shader) ? shader.source : "(no shader)";
}

TEST(EffectCompileTest, APreciseResultKeepsItsOperationsUncontracted)
{
    // glslang's propagation of 'precise' runs only for a text that says it
    // (the compiler skips a walk that would change nothing otherwise): the
    // operations a precise value is made of stay precise in the GLSL, and
    // the same effect without the word has none.
    std::ifstream in(TessTest::TestDataDir() + "/platform_gpu/precise-result.fx", std::ios::binary);
    const std::string effect((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as an empty string, so this also catches a missing
    // test file.
    ASSERT_FALSE(effect.empty());
    // The effect uses the macro QUALIFIER where the word belongs, so the two compiles differ in
    // nothing but that one definition. An empty argument still defines the macro, as nothing.
    auto with = [&](const char* qualifier) {
        return PixelShaderText(std::string("#define QUALIFIER ") + qualifier + "\n" + effect);
    };
    const std::string precise = with("precise");
    // The space after the word keeps the file name precise.fx, which an error text may contain,
    // from counting as a match.
    EXPECT_NE(precise.find("precise "), std::string::npos) << precise;
    const std::string plain = with("");
    // The next check only looks for something absent, and a failed compile could satisfy it as
    // well. The version line shows that real GLSL came back.
    EXPECT_NE(plain.find("#version 450"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("precise"), std::string::npos) << plain;
}

// An effect of many techniques, each with its own vertex and pixel shader;
// the pixel shaders named in `broken` read an undeclared variable.
std::string ManyTechniques(int count, std::vector<int> broken = {})
{
    // The number i goes into names and constants alike, so no two techniques share a shader. For i
    // = 2, VS2 scales by 2.0 and PS2 by 2.5; with 2 in broken, PS2 also adds Missing2, which is
    // declared nowhere.
    std::string text = "cbuffer Frame { float4x4 World; float4 Tint; float Scale; };\n"
                       "Texture2D Map; SamplerState Linear;\n"
                       "struct V { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const bool fails = std::find(broken.begin(), broken.end(), i) != broken.end();
        text += "V VS" + n + "(float3 p : POSITION, float2 uv : TEXCOORD0) { V o; o.Pos = mul(float4(p * " + n +
                ".0 + Scale, 1), World); o.Uv = uv * " + n + "; return o; }\n";
        text += "float4 PS" + n + "(V v) : SV_Target { return Map.Sample(Linear, v.Uv) * Tint * " + n + ".5" +
                (fails ? " + Missing" + n : "") + "; }\n";
        text += "technique11 T" + n + " { pass P { SetVertexShader(CompileShader(vs_5_0, VS" + n +
                "())); SetPixelShader(CompileShader(ps_5_0, PS" + n + "())); } }\n";
    }
    return text;
}

// Everything a compile gives back, so that two ways of compiling can be compared in full.
struct CompileResult {
    HRESULT hr = S_OK;
    std::vector<uint8_t> blob;
    std::string errors;
};

// The file name is fixed because it appears in the messages: results can be compared only if both
// sides used the same name.
CompileResult CompileText(const std::string& text)
{
    CompileResult r;
    r.hr = CompileEffectFromMemory(text.data(), text.size(), "many.fx", nullptr, nullptr, "fx_5_0", 0, &r.blob,
                                   &r.errors);
    return r;
}

// The number of threads may not show in the result: status, blob bytes and message text all have
// to equal those of a single thread.
TEST(EffectCompileTest, EntryPointsOnWorkerThreadsGiveTheOneThreadResult)
{
    // Later checks use positions in this list: 2 is the twelve techniques that compile, 3 the nine
    // of which two are broken.
    const std::vector<std::string> sources = {kEveryStageEffect, ManyTechniques(1), ManyTechniques(12),
                                              ManyTechniques(9, {2, 7}), ManyTechniques(3, {0})};
    // The call returns the setting it replaces, which is put back after the loops. Between the two
    // there are only EXPECTs, which do not leave the test, so the setting is restored even when a
    // comparison fails.
    const uint32_t previous = SetEffectCompilerThreads(1);
    std::vector<CompileResult> plain;
    for (const std::string& text : sources) plain.push_back(CompileText(text));
    for (uint32_t threads : {2u, 5u, 0u}) {
        SetEffectCompilerThreads(threads);
        for (size_t i = 0; i < sources.size(); ++i) {
            const CompileResult r = CompileText(sources[i]);
            EXPECT_EQ(r.hr, plain[i].hr) << i << " on " << threads;
            EXPECT_TRUE(r.blob == plain[i].blob) << i << " on " << threads;
            EXPECT_EQ(r.errors, plain[i].errors) << i << " on " << threads;
        }
    }
    SetEffectCompilerThreads(previous);
    // The whole text is parsed for each entry point, so every one of the
    // broken effect's entry points fails; their messages come in order.
    const std::string& errors = plain[3].errors;
    EXPECT_EQ(plain[3].hr, E_FAIL);
    // Each search starts where the last message was found, so a message out of order is not found
    // and fails the test. The expected order is VS0, PS0, VS1, PS1 and so on.
    size_t at = 0;
    for (int i = 0; i < 9; ++i)
        for (const char* stage : {"VS", "PS"}) {
            // The brackets are part of the search, so only the full entry point name matches.
            const size_t next = errors.find("(" + std::string(stage) + std::to_string(i) + ")", at);
            ASSERT_NE(next, std::string::npos) << stage << i << "\n" << errors;
            at = next;
        }
    // Guards the comparisons above: two equal failures would have passed them as well.
    EXPECT_EQ(plain[2].hr, S_OK) << plain[2].errors;
}

TEST(EffectCompileTest, EffectsCompileAtOnceFromSeveralThreads)
{
    const std::string text = ManyTechniques(6);
    // Compiled alone, before the other threads start, as the result that each of them has to
    // match.
    const CompileResult reference = CompileText(text);
    ASSERT_EQ(reference.hr, S_OK) << reference.errors;
    // Sized before the threads start and never resized, since each thread holds a reference to its
    // own element. No two threads write to the same one, so no lock is needed.
    std::vector<CompileResult> results(4);
    std::vector<std::thread> threads;
    for (CompileResult& r : results) threads.emplace_back([&r, &text] { r = CompileText(text); });
    // All threads have to be joined before the results are read, and before text and results go
    // out of scope.
    for (std::thread& t : threads) t.join();
    for (const CompileResult& r : results) {
        EXPECT_EQ(r.hr, S_OK) << r.errors;
        EXPECT_TRUE(r.blob == reference.blob);
    }
}

} // namespace

namespace {

// Each source is compiled twice, once by a direct call for reference and once as a background
// task, and the two have to agree.
TEST(EffectCompileTest, BackgroundCompilesGiveTheResultOfCompilesInTurn)
{
    // More compiles than workers, so that some are still queued when asked
    // for (and run on the asking thread); one broken; finished in reverse.
    std::vector<std::string> sources = {kEveryStageEffect, ManyTechniques(9, {2, 7})};
    // Six more make eight sources in all; the broken one stays at position 1.
    for (int i = 1; i <= 6; ++i) sources.push_back(ManyTechniques(i));
    std::vector<CompileResult> plain;
    for (const std::string& text : sources) plain.push_back(CompileText(text));
    ASSERT_EQ(plain[1].hr, E_FAIL);
    // Confirms that the reference failed for the intended reason, the undeclared Missing2 read by
    // PS2.
    ASSERT_NE(plain[1].errors.find("Missing2"), std::string::npos) << plain[1].errors;

    std::vector<std::shared_ptr<EffectCompileTask>> tasks;
    // Starts every task before any is finished, so that they overlap. The file name is the one
    // CompileText uses, since the messages are compared word for word.
    for (const std::string& text : sources) tasks.push_back(StartEffectCompile(text, "many.fx", 0));
    // A compile nobody waits for goes without harm.
    StartEffectCompile(ManyTechniques(3), "dropped.fx", 0).reset();
    // The test comes before the decrement, so with eight sources the body sees 7 down to 0 and the
    // unsigned counter is never used after it wraps.
    for (size_t i = sources.size(); i-- > 0;) {
        // A task may be finished more than once: the second call has to give the same blob and
        // messages, so the first may not move them out of the task.
        for (int ask = 0; ask < 2; ++ask) {
            CompileResult r;
            r.hr = FinishEffectCompile(*tasks[i], &r.blob, &r.errors);
            EXPECT_EQ(r.hr, plain[i].hr) << i;
            EXPECT_TRUE(r.blob == plain[i].blob) << i;
            EXPECT_EQ(r.errors, plain[i].errors) << i;
        }
    }
}

} // namespace

namespace {

// Compiles held by an object that goes after the background compiler's own
// statics: it finishes them during the process's exit, and starts one more
// there. Any compile that gives no effect ends the process with 3.
struct CompilesFinishedAtExit {
    // Shared ownership keeps the tasks alive until the destructor below has finished them.
    std::vector<std::shared_ptr<EffectCompileTask>> tasks;
    // Runs while the process exits, after the destructors of statics that were made later than
    // this object. Waiting for a task and starting a new one both still have to work then.
    ~CompilesFinishedAtExit()
    {
        tasks.push_back(StartEffectCompile(ManyTechniques(2), "late.fx", 0));
        for (const auto& task : tasks) {
            std::vector<uint8_t> blob;
            std::string errors;
            // The parent process judges only by the exit code, so a failure is reported through
            // it. _Exit ends the process at once, without running further destructors.
            if (FinishEffectCompile(*task, &blob, &errors) != S_OK || blob.empty()) std::_Exit(3);
        }
        // Reached only when every task, the late one included, gave a blob.
        std::_Exit(0);
    }
};

// Runs in the child process of the death test and does not return. The holder is built before the
// first StartEffectCompile, and statics are destroyed in the reverse order of their construction.
void StartCompilesAndExit()
{
    // Made first, so that it goes last.
    static CompilesFinishedAtExit holder;
    // More than the workers take: some are still queued at exit.
    for (int i = 1; i <= 8; ++i) holder.tasks.push_back(StartEffectCompile(ManyTechniques(i), "exit.fx", 0));
    // std::exit runs the destructors of statics, the holder's among them, which is where the
    // actual check takes place.
    std::exit(0);
}

TEST(EffectCompileDeathTest, CompilesFinishedDuringTheProcessExitStillCompile)
{
    // A process of its own, so that the compiler's statics are made after
    // the holder's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 0 means that the holder's destructor found no failed compile; code 3 or a crash during
    // exit fails the test.
    EXPECT_EXIT(StartCompilesAndExit(), testing::ExitedWithCode(0), "");
}

} // namespace
