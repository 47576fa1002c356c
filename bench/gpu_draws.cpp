// 10,000 draws with a state or resource change before each (constant buffer
// contents, texture, vertex buffer, blend state), through the GPU layer and
// the same work in raw OpenGL calls on the same context. The ratio of the
// two is the layer's overhead.
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/InputLayout.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/View.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace Tessarine::Platform::Gpu;

namespace {

constexpr int kDraws = 10000;

// CB0[0].xy moves the triangle and the factor 0.05 shrinks it: an edge 2 units long becomes 0.1 in
// clip space, 3.2 pixels on the 64-pixel target, so little of the time goes into filling pixels.
const char* kVs = R"(#version 450
layout(location = 0) in vec2 inPosition;
uniform vec4 CB0[1];
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(inPosition * 0.05 + CB0[0].xy, 0.5, 1.0); }
)";
const char* kPs = R"(#version 450
uniform vec4 CB0[1];
uniform sampler2D Image;
layout(location = 0) out vec4 target;
void main() { target = texture(Image, vec2(0.5)) * CB0[0]; }
)";

// Shared by both benchmarks, so they draw with the same textures, buffers and programs on the same
// context. The arrays of two hold the choices that the draw loops switch between.
struct Scene {
    Device* device = nullptr;
    Context* context = nullptr;
    Texture2D* target = nullptr;
    RenderTargetView* rtv = nullptr;
    Texture2D* textures[2] = {};
    ShaderResourceView* srvs[2] = {};
    Buffer* vertexBuffers[2] = {};
    Buffer* constants = nullptr;
    BlendState* blends[2] = {};
    SamplerState* sampler = nullptr;
    VertexShader* vs = nullptr;
    PixelShader* ps = nullptr;
    InputLayout* layout = nullptr;
    std::vector<uint8_t> vsBlob;

    bool Create()
    {
        if (FAILED(CreateDevice(nullptr, &device, nullptr, &context))) return false;
        Texture2DDesc td;
        td.Width = td.Height = 64;
        td.Format = FORMAT_R8G8B8A8_UNORM;
        td.BindFlags = BIND_RENDER_TARGET;
        device->CreateTexture2D(&td, nullptr, &target);
        device->CreateRenderTargetView(target, nullptr, &rtv);
        td.Width = td.Height = 4;
        td.BindFlags = BIND_SHADER_RESOURCE;
        for (int i = 0; i < 2; ++i) {
            uint32_t texels[16];
            // Read as RGBA bytes in little-endian order, 0xFF0000FF is opaque red and 0xFF00FF00
            // opaque green.
            for (uint32_t& t : texels) t = i ? 0xFF00FF00u : 0xFF0000FFu;
            SubresourceData data{texels, 16, 0};
            device->CreateTexture2D(&td, &data, &textures[i]);
            device->CreateShaderResourceView(textures[i], nullptr, &srvs[i]);
            // Only the second corner differs: x = 1 for i = 0 and x = -1 for i = 1. Both triangles
            // wind clockwise, so face culling treats them alike.
            const float tri[6] = {-1, -1, 1 - 2.0f * i, 1, 1, -1};
            BufferDesc bd;
            bd.ByteWidth = sizeof(tri);
            bd.BindFlags = BIND_VERTEX_BUFFER;
            SubresourceData init{tri, 0, 0};
            device->CreateBuffer(&bd, &init, &vertexBuffers[i]);
            BlendDesc blend;
            // Both states have the same factors and only the second has blending on; the raw loop
            // mirrors this with one BlendFunc and a switch between Enable and Disable.
            blend.RenderTarget[0].BlendEnable = i == 1;
            blend.RenderTarget[0].SrcBlend = BLEND_SRC_ALPHA;
            blend.RenderTarget[0].DestBlend = BLEND_INV_SRC_ALPHA;
            device->CreateBlendState(&blend, &blends[i]);
        }
        BufferDesc cb;
        cb.ByteWidth = 16;
        cb.BindFlags = BIND_CONSTANT_BUFFER;
        device->CreateBuffer(&cb, nullptr, &constants);
        SamplerDesc sd;
        device->CreateSamplerState(&sd, &sampler);
        ShaderBlob blob;
        blob.stage = STAGE_VERTEX;
        blob.source = kVs;
        blob.bindings.push_back({ShaderBindingKind::ConstantBufferFlat, 0, ShaderBlob::kNoSampler, 1, "CB0"});
        blob.inputs.push_back({"POSITION", 0, 0});
        vsBlob = blob.Serialize();
        device->CreateVertexShader(vsBlob.data(), vsBlob.size(), &vs);
        // The blob is reused for the pixel stage once the vertex version is serialised. CB0 stays
        // in the bindings because both shaders declare it; the inputs are cleared since only the
        // vertex shader reads an attribute.
        blob.stage = STAGE_PIXEL;
        blob.source = kPs;
        blob.inputs.clear();
        blob.bindings.push_back({ShaderBindingKind::Texture, 0, 0, 0, "Image"});
        auto psBlob = blob.Serialize();
        device->CreatePixelShader(psBlob.data(), psBlob.size(), &ps);
        InputElementDesc element{"POSITION", 0, FORMAT_R32G32_FLOAT, 0, 0, INPUT_PER_VERTEX_DATA, 0};
        device->CreateInputLayout(&element, 1, vsBlob.data(), vsBlob.size(), &layout);
        return vs && ps && layout && constants;
    }

    void Destroy()
    {
        context->ClearState();
        for (GpuObject* o : std::initializer_list<GpuObject*>{target, rtv, textures[0], textures[1], srvs[0], srvs[1],
                                                             vertexBuffers[0], vertexBuffers[1], constants, blends[0],
                                                             blends[1], sampler, vs, ps, layout, context, device})
            if (o) o->Release();
    }
};

Scene& GetScene()
{
    // Function statics are initialised once and in order, so scene exists before made calls Create
    // on it, and the second benchmark gets the first one's objects. A failed Create ends the
    // process, so callers need no check.
    static Scene scene;
    static bool made = scene.Create();
    if (!made) {
        std::fprintf(stderr, "no GPU device\n");
        std::exit(1);
    }
    return scene;
}

void BM_LayerDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    Context* c = s.context;
    // Raw GL calls can change bindings without the layer knowing, so its record of the GL state is
    // dropped before the layer is used again.
    c->InvalidateGlState();
    c->OMSetRenderTargets(1, &s.rtv, nullptr);
    Viewport vp{0, 0, 64, 64, 0, 1};
    c->RSSetViewports(1, &vp);
    c->VSSetShader(s.vs);
    c->PSSetShader(s.ps);
    c->IASetInputLayout(s.layout);
    c->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    c->VSSetConstantBuffers(0, 1, &s.constants);
    c->PSSetConstantBuffers(0, 1, &s.constants);
    c->PSSetSamplers(0, 1, &s.sampler);
    uint32_t stride = 8, offset = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            // Steps through a 20 x 20 grid of offsets and starts again after 400 draws. Draw 45
            // has column 5 and row 2, so its offset is (-0.5, -0.8).
            float constants[4] = {float(i % 20) * 0.1f - 1.0f, float(i / 20 % 20) * 0.1f - 1.0f, 1.0f, 0.5f};
            c->UpdateSubresource(s.constants, 0, nullptr, constants, 0, 0);
            // Bits 0, 1 and 2 of i choose the texture, vertex buffer and blend state: the texture
            // changes at every draw, the buffer at every second and the blend at every fourth.
            // Draw 5 (binary 101) takes texture 1, buffer 0 and blend 1.
            c->PSSetShaderResources(0, 1, &s.srvs[i & 1]);
            c->IASetVertexBuffers(0, 1, &s.vertexBuffers[(i >> 1) & 1], &stride, &offset);
            c->OMSetBlendState(s.blends[(i >> 2) & 1], nullptr, 0xFFFFFFFFu);
            c->Draw(3, 0);
        }
        // Waits for the GPU inside the timed iteration, so queued draws are not left to the next
        // one. The raw loop ends the same way, which keeps the two times comparable.
        gl.Finish();
    }
    state.counters["draws"] = benchmark::Counter(double(kDraws) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RawGlDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    // The same objects, driven with the GL calls a hand-written renderer makes.
    s.context->ClearState();
    GLuint fbo = 0, vao = 0, pipeline = 0;
    gl.CreateFramebuffers(1, &fbo);
    gl.NamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, GlAccess::TextureName(*s.target), 0);
    gl.CreateVertexArrays(1, &vao);
    gl.EnableVertexArrayAttrib(vao, 0);
    gl.VertexArrayAttribFormat(vao, 0, 2, GL_FLOAT, GL_FALSE, 0);
    gl.VertexArrayAttribBinding(vao, 0, 0);
    gl.CreateProgramPipelines(1, &pipeline);
    // A program made current with UseProgram takes precedence over a bound pipeline, so it has to
    // be 0 for the pipeline's stages to run.
    gl.UseProgram(0);
    gl.UseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, s.vs->m_program);
    gl.UseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, s.ps->m_program);
    gl.BindProgramPipeline(pipeline);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    gl.BindVertexArray(vao);
    gl.Viewport(0, 0, 64, 64);
    GLint vsLoc = gl.GetUniformLocation(s.vs->m_program, "CB0");
    GLint psLoc = gl.GetUniformLocation(s.ps->m_program, "CB0");
    GLint imageLoc = gl.GetUniformLocation(s.ps->m_program, "Image");
    // Points Image at texture unit 0, the unit that BindSampler and BindTextureUnit use below.
    gl.ProgramUniform1i(s.ps->m_program, imageLoc, 0);
    gl.BindSampler(0, s.sampler->m_sampler);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            float constants[4] = {float(i % 20) * 0.1f - 1.0f, float(i / 20 % 20) * 0.1f - 1.0f, 1.0f, 0.5f};
            // Each stage's program holds its own CB0 uniform, so the four floats are sent twice;
            // the layer's loop makes one UpdateSubresource call for both stages.
            gl.ProgramUniform4fv(s.vs->m_program, vsLoc, 1, constants);
            gl.ProgramUniform4fv(s.ps->m_program, psLoc, 1, constants);
            gl.BindTextureUnit(0, GlAccess::TextureName(*s.textures[i & 1]));
            gl.VertexArrayVertexBuffer(vao, 0, GlAccess::BufferName(*s.vertexBuffers[(i >> 1) & 1]), 0, 8);
            if ((i >> 2) & 1) gl.Enable(GL_BLEND);
            else gl.Disable(GL_BLEND);
            gl.DrawArrays(GL_TRIANGLES, 0, 3);
        }
        gl.Finish();
    }
    state.counters["draws"] = benchmark::Counter(double(kDraws) * state.iterations(), benchmark::Counter::kIsRate);
    gl.BindProgramPipeline(0);
    gl.DeleteProgramPipelines(1, &pipeline);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteFramebuffers(1, &fbo);
    // The pipeline, vertex array and framebuffer just deleted were bound behind the layer's back,
    // so it must not rely on the bindings it remembers.
    s.context->InvalidateGlState();
}

BENCHMARK(BM_RawGlDraws)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayerDraws)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
