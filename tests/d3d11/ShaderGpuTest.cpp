// Shaders on a headless render device: the engine's macros, #line removal,
// creation from files and source with its refusals, parameters and
// techniques in effect order with their look-ups, pass checks, the
// end-of-frame unbinding and the leak record.
#include "ShaderTestSupport.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace TessTest;
using D3D11::Shader;
using D3D11::ShaderParam;
using D3D11::ShaderTechnique;

namespace {

// Each probe line pairs a fixed label with a macro name, so a test can read the macro's value back
// as one whole output line. The two #ifdef blocks vanish when their macro is undefined, which
// makes absence testable too.
const char* kMacroProbe = R"(
#ifdef CS50_ENABLED
compute CS50_ENABLED
#endif
warp WARPSIZE
samples NUM_MSAA_SAMPLES
#ifdef EXTRA
extra EXTRA
#endif
)";

// Runs the probe through a new shader, so no text carries over between calls. The macros argument
// is an array ended by a blank entry; null leaves just the macros the engine adds itself.
std::string Preprocessed(const Tessarine::Platform::Gpu::ShaderMacro* macros = nullptr)
{
    Ref<D3D11::Shader> shader(new Shader());
    EXPECT_TRUE(shader->Preprocess("probe.fx", kMacroProbe, std::strlen(kMacroProbe), nullptr, macros));
    // Copied out of the shader, because the local reference ends on return and the text has to
    // outlive it.
    std::string text = shader->GetPreprocessedSource();
    return text;
}

// Matches a complete line, so "samples 1" is not found inside "samples 16". The newline put in
// front lets the first line match as well; a last line without a closing newline does not match.
bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class ShaderGpuTest : public ShaderGpuFixture {};

TEST_F(ShaderGpuTest, EngineMacrosFollowTheDevice)
{
    // One device setting and what the probe should print for it: compute tells whether the compute
    // line appears, samples is the full expected line.
    struct Case {
        uint32_t featureLevel;
        uint32_t sampleCount;
        bool compute;
        const char* samples;
    } cases[] = {
        {0xB000, 0, true, "samples 1"},   // no multisampling counts as one sample
        {0xB000, 4, true, "samples 4"},
        {0xB100, 2, true, "samples 2"},
        {0xA100, 1, false, "samples 1"}, // a 10_1 device has no compute shader 5.0
    };
    for (const Case& c : cases) {
        // Both values are set before the shader is made, since the expected text depends on the
        // device state at preprocessing time.
        m_device->SetFeatureLevel(c.featureLevel);
        m_device->SetSampleCount(c.sampleCount);
        std::string text = Preprocessed();
        // Compares presence with the flag, so the 0xA100 case fails if the compute line is still
        // printed.
        EXPECT_EQ(HasLine(text, "compute 1"), c.compute) << std::hex << c.featureLevel << "\n" << text;
        EXPECT_TRUE(HasLine(text, "warp 64")) << text;
        EXPECT_TRUE(HasLine(text, c.samples)) << text;
    }
}

TEST_F(ShaderGpuTest, CallerMacrosComeFirstAndTooManyAreRefused)
{
    // The macro entries hold bare pointers into these strings. The list is therefore complete
    // before the first c_str() is taken; growing it later could move the strings and leave the
    // pointers dangling.
    std::vector<std::string> names;
    // One more than the limit of 252, so the entry at index 252 can serve first as the end mark
    // and then as the macro too many.
    for (int i = 0; i < 253; ++i) names.push_back("M" + std::to_string(i));
    std::vector<Gpu::ShaderMacro> macros;
    for (const std::string& n : names) macros.push_back({n.c_str(), "0"});
    // Replaces M0 rather than adding an entry, so the count stays the same while the probe has a
    // caller's macro to show.
    macros[0] = {"EXTRA", "yes"};

    // 252 of the caller's own fit beside the engine's three and the end.
    macros[252] = {};
    // Indices 0 to 251 hold the caller's 252 macros and the blank at 252 ends the list. With the
    // engine's three that makes 252 + 3 + 1 = 256 entries.
    EXPECT_TRUE(HasLine(Preprocessed(macros.data()), "extra yes"));

    // Fills index 252 again and moves the end mark to 253, which raises the count to 253. The
    // array pointer is fetched after the push_back, as that may reallocate.
    macros[252] = {names[252].c_str(), "0"};
    macros.push_back({});
    LogCapture log;
    Ref<D3D11::Shader> shader(new Shader());
    EXPECT_FALSE(shader->Preprocess("probe.fx", kMacroProbe, std::strlen(kMacroProbe), nullptr, macros.data()));
    EXPECT_TRUE(HasRecord(log, 2, "macroCount <= 252", "Shader.Preprocess: too many macros"));
    EXPECT_EQ(shader->GetErrors(), "too many macros");
    // A refused call leaves no partial text behind.
    EXPECT_TRUE(shader->GetPreprocessedSource().empty());
}

TEST_F(ShaderGpuTest, LineDirectivesAreDroppedWhateverTheirCase)
{
    // Macros produce "#line" lines in the output, as an include handler's
    // headers would.
    const char* source = "#define HL #line\n#define UL #LINE\n#define ML #Line\n"
                         "float a;\nHL 7 \"x.fx\"\nUL 9\nML 12\nfloat HL2;\n  HL 3\nfloat b;\n";
    Ref<D3D11::Shader> shader(new Shader());
    ASSERT_TRUE(shader->Preprocess("lines.fx", source, std::strlen(source), nullptr, nullptr));
    const std::string& text = shader->GetPreprocessedSource();
    EXPECT_EQ(text.find("#line"), text.find(" #line 3") + 1) << "only the indented line stays:\n" << text;
    EXPECT_EQ(text.find("#LINE"), std::string::npos);
    EXPECT_EQ(text.find("#Line"), std::string::npos);
    // The three directives between these declarations go together with their newlines, leaving no
    // blank lines. HL2 also shows that the macro HL is not replaced inside a longer name.
    EXPECT_NE(text.find("float a;\nfloat HL2;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("float b;"), std::string::npos);
    // The source is kept as it was passed in, with the macros unexpanded.
    EXPECT_EQ(shader->GetSource(), source);
}

// Shared by several tests that count on its shape: seven parameters once the two constant buffers
// are included, two techniques, and two passes in the first one. Changing a declaration means
// changing those numbers and the index checks.
const char* kEffect = R"(
Texture2D Tex : SRCTEXTURE;
cbuffer First { float4 Tint : TINT = { 0.5, 0.5, 0.5, 1 }; int3 Size; };
cbuffer Second { float Gain; };
SamplerState Point { Filter = MIN_MAG_MIP_POINT; };
struct VSOut { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };
VSOut VS(float3 p : POSITION, float2 uv : TEXCOORD0) { VSOut o; o.Pos = float4(p, 1); o.Uv = uv; return o; }
float4 PS(VSOut i) : SV_Target { return Tex.Sample(Point, i.Uv) * Tint * Gain + Size.x; }
technique11 RenderTexture
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
    pass P1 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
}
technique11 Other { pass { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";

TEST_F(ShaderGpuTest, ParametersInIndexOrderWithConstantBuffersLast)
{
    Ref<D3D11::Shader> shader = Make(kEffect);
    ASSERT_TRUE(shader);
    // Tint, Size and Gain are parameters in their own right, placed between Tex and Point where
    // their buffers are declared. The buffers themselves follow at indices 5 and 6.
    const char* expected[] = {"Tex", "Tint", "Size", "Gain", "Point", "First", "Second"};
    ASSERT_EQ(shader->GetParamCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        ShaderParam* param = shader->GetParam(int(i));
        ASSERT_NE(param, nullptr);
        EXPECT_STREQ(param->GetName(), expected[i]) << i;
        EXPECT_EQ(param->GetShader(), shader.Get());
    }
    LogCapture log;
    // Index 7 is the first one past the end; the look-up logs and returns null.
    EXPECT_EQ(shader->GetParam(int(std::size(expected))), nullptr);
    EXPECT_TRUE(HasRecord(log, 2, "index < m_params.size()", "index out of bounds"));
    EXPECT_EQ(shader->GetTechnique(2), nullptr);
    EXPECT_TRUE(HasRecord(log, 2, "index < m_techniques.size()", "index out of bounds"));

    // Names and semantics without regard to case; technique names exactly.
    EXPECT_EQ(shader->GetParamBySemantic("srctexture"), shader->GetParam(0));
    // Finds the semantic TINT, not the variable's name, though the two differ here just by case.
    EXPECT_EQ(shader->GetParamBySemantic("Tint"), shader->GetParam(1));
    EXPECT_EQ(shader->GetParamBySemantic("SIZE"), nullptr) << "a variable without a semantic is skipped";
    EXPECT_EQ(shader->GetParamByName("gAIN"), shader->GetParam(3));
    // Constant buffers can be found by name like other variables.
    EXPECT_EQ(shader->GetParamByName("second"), shader->GetParam(6));
    EXPECT_EQ(shader->GetParamByName("nothing"), nullptr);
    EXPECT_EQ(shader->GetTechnique("rendertexture"), nullptr);
    ASSERT_NE(shader->GetTechnique("RenderTexture"), nullptr);
    EXPECT_EQ(shader->GetTechnique("RenderTexture"), shader->GetTechnique(0));
    EXPECT_EQ(shader->GetTechnique("Other"), shader->GetTechnique(1));
    EXPECT_EQ(shader->GetSelectedTechnique(), shader->GetTechnique(0)) << "the first technique is selected";
    EXPECT_GT(shader->GetCompiledEffectSize(), 0u);
}

TEST_F(ShaderGpuTest, PassesAreCheckedBeforeTheyApply)
{
    Ref<D3D11::Shader> shader = Make(kEffect);
    ASSERT_TRUE(shader);
    LogCapture log;
    ASSERT_TRUE(shader->SetTechnique(shader->GetTechnique("RenderTexture")));
    // Begin returns the pass count of the selected technique, so valid pass indices are 0 and 1.
    ASSERT_EQ(shader->Begin(), 2u);
    EXPECT_TRUE(shader->BeginPass(1));
    shader->EndPass();
    EXPECT_FALSE(shader->BeginPass(2));
    EXPECT_TRUE(HasRecord(log, 2, "pass < m_selectedTechnique->GetDesc().Passes", "invalid pass index"));
    // The refused pass was never begun, so there is no EndPass for it before End.
    shader->End();

    log.Clear();
    // Returns false but still drops the selection: Begin, which gave 2 above, now gives 0.
    EXPECT_FALSE(shader->SetTechnique(nullptr));
    EXPECT_EQ(shader->Begin(), 0u);
    EXPECT_FALSE(shader->BeginPass(0));
    EXPECT_EQ(CountMessage(log, "invalid technique"), 2u);
    EXPECT_EQ(CountMessage(log, "invalid effect"), 0u);

    // Without an effect every step says so.
    log.Clear();
    Ref<D3D11::Shader> empty(new Shader());
    EXPECT_EQ(empty->Begin(), 0u);
    EXPECT_FALSE(empty->BeginPass(0));
    empty->EndPass();
    empty->End();
    EXPECT_FALSE(empty->SetTechnique(nullptr));
    // One record for each of the five calls above. The effect is checked ahead of the technique,
    // so SetTechnique(nullptr) reports the missing effect.
    EXPECT_EQ(CountMessage(log, "invalid effect"), 5u);
    EXPECT_TRUE(HasRecord(log, 2, "m_effect != 0", "invalid effect"));
}

TEST_F(ShaderGpuTest, CreationIsRefusedOnceCreated)
{
    Ref<D3D11::Shader> shader = Make(kEffect);
    ASSERT_TRUE(shader);
    // Kept to show below that the refused attempts left the same effect in place.
    Gpu::Effect* effect = shader->GetEffect();
    LogCapture log;
    EXPECT_FALSE(shader->CreateFromSource("again.fx", kEffect, std::strlen(kEffect), nullptr, nullptr, 0));
    EXPECT_TRUE(HasRecord(log, 2, "false", "Shader.Create: already created"));
    log.Clear();
    // The path does not exist, yet the expected record is the one for a second creation, not the
    // one for a file that cannot be opened.
    EXPECT_FALSE(shader->CreateFromFile("/nonexistent/again.fx", nullptr, nullptr, 0));
    EXPECT_TRUE(HasRecord(log, 2, "false", "Shader.Create: already created"));
    // Compiled bytes of a second effect do not replace the first.
    std::vector<uint8_t> bytes(shader->GetCompiledEffect(), shader->GetCompiledEffect() + shader->GetCompiledEffectSize());
    log.Clear();
    EXPECT_FALSE(shader->Create("bytes", bytes.data(), bytes.size(), 0));
    EXPECT_TRUE(HasRecord(log, 2, "false", "Shader.Create: already created"));
    EXPECT_EQ(shader->GetEffect(), effect);
    EXPECT_EQ(shader->GetParamCount(), 7u);

    // The compiled bytes make the same effect again in a new shader->
    Ref<D3D11::Shader> copy(new Shader());
    ASSERT_TRUE(copy->Create("ignored", bytes.data(), bytes.size(), 0));
    EXPECT_EQ(copy->GetParamCount(), 7u);
    EXPECT_EQ(copy->GetTechniqueCount(), 2u);
    EXPECT_EQ(copy->GetCompiledEffectSize(), bytes.size());
}

TEST_F(ShaderGpuTest, FailedCreationLeavesTheShaderEmptyAndRetryable)
{
    LogCapture log;
    // The same shader goes through all the refusals below and then has to succeed, which shows
    // that a failure leaves nothing that blocks a retry.
    Ref<D3D11::Shader> shader(new Shader());
    const std::string broken = ReadTestEffect("undefined-name.fx");
    // An empty source would be refused for its size and never reach the compiler, so the test
    // stops here if the file gave nothing.
    ASSERT_FALSE(broken.empty());
    EXPECT_FALSE(shader->CreateFromSource("broken.fx", broken.c_str(), broken.size(), nullptr, nullptr, 0));
    EXPECT_EQ(shader->GetEffect(), nullptr);
    EXPECT_NE(shader->GetErrors().find("undefinedThing"), std::string::npos) << shader->GetErrors();
    bool logged = false;
    for (const LogRecord& r : log.Records())
        logged |= r.level == 1 && r.message == "Shader.Create: \n" + shader->GetErrors();
    EXPECT_TRUE(logged);
    EXPECT_EQ(shader->GetParamCount(), 0u);
    EXPECT_EQ(shader->GetCompiledEffectSize(), 0u);

    // A preprocessor error is reported as such.
    log.Clear();
    // The #if has no #endif, so this fails while preprocessing and is logged under
    // Shader.Preprocess instead of Shader.Create.
    const std::string unbalanced = "#if 1\nfloat a;\n";
    EXPECT_FALSE(shader->CreateFromSource("pp.fx", unbalanced.c_str(), unbalanced.size(), nullptr, nullptr, 0));
    EXPECT_FALSE(shader->GetErrors().empty());
    EXPECT_TRUE(HasRecord(log, 1, "", "Shader.Preprocess: \n" + shader->GetErrors()));

    log.Clear();
    // The size is nonzero here and the pointer valid in the next call, so each refusal has a
    // single cause.
    EXPECT_FALSE(shader->CreateFromSource("null.fx", nullptr, 10, nullptr, nullptr, 0));
    EXPECT_TRUE(HasRecord(log, 2, "data != 0", "invalid data"));
    EXPECT_FALSE(shader->CreateFromSource("empty->fx", "x", 0, nullptr, nullptr, 0));
    EXPECT_TRUE(HasRecord(log, 2, "dataSize > 0", "invalid dataSize"));
    // The error text is "invalid data" after the size refusal as well, although its log record
    // says "invalid dataSize".
    EXPECT_EQ(shader->GetErrors(), "invalid data");

    // Bytes that are not an effect.
    log.Clear();
    const char junk[] = "DXBC not ours";
    EXPECT_FALSE(shader->Create("junk", junk, sizeof junk, 0));
    EXPECT_TRUE(HasRecord(log, 1, "", "Shader::Create failed."));
    EXPECT_EQ(shader->GetCompiledEffectSize(), 0u) << "bytes of a failed creation are not kept";

    EXPECT_TRUE(shader->CreateFromSource("good.fx", kEffect, std::strlen(kEffect), nullptr, nullptr, 0));
    EXPECT_EQ(shader->GetTechniqueCount(), 2u);
}

TEST_F(ShaderGpuTest, CreatesFromFilesAndReportsMissingOnes)
{
    // A writable array, because mkstemp replaces the X characters in place with the name it
    // picked.
    char path[] = "/tmp/tess-shader-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, kEffect, std::strlen(kEffect)), ssize_t(std::strlen(kEffect)));
    close(fd);

    LogCapture log;
    Ref<D3D11::Shader> missing(new Shader());
    const std::string missingPath = std::string(path) + ".missing";
    EXPECT_FALSE(missing->CreateFromFile(missingPath, nullptr, nullptr, 0));
    EXPECT_EQ(missing->GetErrors(), "Unable to open shaderfile");
    EXPECT_TRUE(HasRecord(log, 2, "false", "unable to open shaderfile: " + missingPath));

    Ref<D3D11::Shader> shader(new Shader());
    EXPECT_TRUE(shader->CreateFromFile(path, nullptr, nullptr, 0)) << shader->GetErrors();
    EXPECT_TRUE(HasRecord(log, 0, "", std::string("Shader.Create: ") + path));
    EXPECT_EQ(shader->GetFilePath(), path);
    EXPECT_EQ(shader->GetTechniqueCount(), 2u);
    unlink(path);
}

TEST_F(ShaderGpuTest, TechniquesListTheirPassesInOrder)
{
    Ref<D3D11::Shader> shader = Make(R"(
float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 VT(float3 p : POSITION, float2 uv : TEXCOORD0) : SV_Position { return float4(p.xy + uv, p.z, 1); }
float4 PS() : SV_Target { return 1; }
[numthreads(1, 1, 1)] void CS() {}
technique11 Three
{
    pass A { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
    pass B { SetVertexShader(CompileShader(vs_5_0, VT())); SetPixelShader(CompileShader(ps_5_0, PS())); }
    pass C { SetComputeShader(CompileShader(cs_5_0, CS())); }
}
)");
    ASSERT_TRUE(shader);
    // The technique belongs to the shader and is borrowed here.
    ShaderTechnique* technique = shader->GetTechnique(0);
    ASSERT_NE(technique, nullptr);
    EXPECT_STREQ(technique->GetDesc().Name, "Three");
    EXPECT_EQ(technique->GetShader(), shader.Get());
    const auto& passes = technique->GetPasses();
    ASSERT_EQ(passes.GetCount(), 3);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        Gpu::EffectPassDesc desc;
        passes[i].m_pass->GetDesc(&desc);
        EXPECT_STREQ(desc.Name, names[i]);
    }
    EXPECT_NE(passes[0].m_inputSignature, nullptr);
    EXPECT_GT(passes[0].m_inputSignatureSize, 0u);
    // VT takes a texture coordinate that VS does not, so passes A and B need signatures of their
    // own.
    EXPECT_NE(passes[0].m_inputSignature, passes[1].m_inputSignature);
    EXPECT_EQ(passes[2].m_inputSignature, nullptr) << "a compute pass has no vertex inputs";

    LogCapture log;
    EXPECT_FALSE(technique->Create(technique->GetTechnique()));
    EXPECT_TRUE(HasRecord(log, 2, "false", "ShaderTechnique.Create: already created"));
    // Still three and not six: the refused call did not append the passes a second time.
    EXPECT_EQ(technique->GetPasses().GetCount(), 3);
}

TEST_F(ShaderGpuTest, EndOfFrameUnbindsViewsAndALeakedEffectIsReported)
{
    Ref<D3D11::Shader> shader = Make(R"(
Texture2D Tex;
RWStructuredBuffer<float4> Out;
float Scale;
[numthreads(1, 1, 1)] void CS() { Out[0] = Tex.Load(int3(0, 0, 0)) * Scale; }
technique11 T { pass { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)");
    ASSERT_TRUE(shader);
    bool listed = false;
    for (auto* listener : m_device->GetListeners()) listed |= listener == shader.Get();
    EXPECT_TRUE(listed) << "a shader made while the device exists follows it";

    Gpu::Texture2DDesc textureDesc;
    textureDesc.Width = textureDesc.Height = 4;
    textureDesc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    textureDesc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(m_device->GetDevice()->CreateTexture2D(&textureDesc, nullptr, &texture), Gpu::S_OK);
    Gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(m_device->GetDevice()->CreateShaderResourceView(texture, nullptr, &view), Gpu::S_OK);
    Gpu::BufferDesc bufferDesc;
    // Width and stride are both 16 bytes, which makes room for exactly one float4, the Out[0] the
    // shader writes.
    bufferDesc.ByteWidth = 16;
    bufferDesc.StructureByteStride = 16;
    bufferDesc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    bufferDesc.BindFlags = Gpu::BIND_UNORDERED_ACCESS;
    Gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->GetDevice()->CreateBuffer(&bufferDesc, nullptr, &buffer), Gpu::S_OK);
    Gpu::UnorderedAccessView* uav = nullptr;
    ASSERT_EQ(m_device->GetDevice()->CreateUnorderedAccessView(buffer, nullptr, &uav), Gpu::S_OK);

    ShaderParam* tex = shader->GetParamByName("Tex");
    ShaderParam* out = shader->GetParamByName("Out");
    ASSERT_TRUE(tex && out);
    EXPECT_EQ(tex->SetShaderResourceView(view), Gpu::S_OK);
    EXPECT_EQ(out->SetUnorderedAccessView(uav), Gpu::S_OK);
    // Tex is a texture, so the call returns 0 without binding; the next check finds the earlier
    // view still in place.
    EXPECT_EQ(tex->SetUnorderedAccessView(uav), 0) << "another kind does nothing";
    EXPECT_EQ(tex->GetVariable()->Object(), static_cast<Gpu::GpuObject*>(view));
    EXPECT_EQ(out->GetVariable()->Object(), static_cast<Gpu::GpuObject*>(uav));

    // The shader gets this through the listener list checked above, and clears both variables
    // before the test gives up its own references below.
    m_device->BroadcastEndFrame();
    EXPECT_EQ(tex->GetVariable()->Object(), nullptr);
    EXPECT_EQ(out->GetVariable()->Object(), nullptr);
    view->Release();
    texture->Release();
    uav->Release();
    buffer->Release();

    // Someone else still holding the effect is reported when the shader goes.
    Gpu::Effect* effect = shader->GetEffect();
    // Takes a second reference, so the count cannot reach zero when the shader releases its own.
    effect->AddRef();
    // Converted to the listener type while the shader still exists, and afterwards used just for
    // comparing addresses, never followed.
    const Tessarine::Core::RenderDeviceListener* gone = shader.Get();
    LogCapture log;
    shader.Reset();
    EXPECT_TRUE(HasRecord(log, 2, "numRefs == 0", "Shader.MemoryLeak"));
    for (auto* listener : m_device->GetListeners()) EXPECT_NE(listener, gone) << "the shader left the device";
    // The test's reference is now the last one, so this release returns 0 and frees the effect.
    EXPECT_EQ(effect->Release(), 0u);
}

} // namespace
