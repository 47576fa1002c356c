// A "Cloner" through the renderer's whole frame at 640 x 360: a grid of
// 100 x 100 x 10 clones of a 12-triangle box, with one plain effector (and
// with a plain and a randomise effector), against the floor: the same box
// drawn instanced 100,000 times from a transform buffer prepared once, with
// the same permutation and the same GPU culling. The cloner's frame adds
// the generation, the effectors and the matrices, all on the GPU.
//   Floor        the prepared instances; /262144 the most a cloner draws
//                (a 64 x 64 x 64 grid), the floor of the large rows.
//   Cloner       the cloner with one plain effector; /262144 a cloner
//                clamped to 262,144 clones (a 64 x 64 x 64 grid).
//   Cloner2      the cloner with a plain and a randomise effector.
//   ClonerPasses the frame of Floor/262144 (/0) or Cloner/262144 (/1)
//                under the GPU timer: its passes in ms a frame.
//   ClonerRepeat the player's warm-up repeat of the 262,144-clone frame:
//                draws unrasterized, whole (/0) or trimmed as the warm-up
//                asks (/1): one primitive a draw, and the cloner then
//                generates one clone.
//   ClonerRow    a cloner asked for 1e9 clones in its own (iterative) mode,
//                clamped to 262,144 clones that all stand where the first
//                does: 262,144 boxes of about 32 x 32 pixels at equal depth.
//   GlFloor      /262144: the floor of Floor/262144 and Cloner/262144
//                written by hand, the same 262,144 boxes in the fastest
//                draw llvmpipe gives of them: one indexed instanced GL draw
//                of the box's 24 corners, one affine matrix a box as
//                instanced attributes, all in immutable buffers made once,
//                under the same camera, a LESS depth test and the same
//                light (below).
//   GlFloorRow   the same draw of ClonerRow's 262,144 coincident boxes.
//   ClonerCpu    the cloner's frame with draws of no vertices, at 1,000 and
//                100,000 clones: the engine's own CPU time per frame (the
//                GPU's compute work included as llvmpipe runs it), which
//                should not grow with the clone count (compare cpu_time).
#include "GpuSections.h"
#include "SceneFrameBench.h"
#include "core/math/MatrixFunctions.h"
#include "core/system/Ref.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/cloners/ClonerNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/MeshRenderElement.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;
using Cloner = Scenegraph::ClonerNode;

constexpr uint32_t kGrid[3] = {100, 100, 10};
constexpr uint32_t kLargeGrid[3] = {64, 64, 64};
constexpr float kGridSize[3] = {3.2f, 1.8f, 1.0f};
// The row's box: half-size 0.09 at z = 1 (about 32 x 32 pixels).
constexpr float kRowHalfSize = 0.09f;
constexpr uint32_t kRowClones = 262144;

// The cloned child: queues the box with the clone instances in the context.
class BenchBoxNode : public Scenegraph::Node {
public:
    // No transform paths to keep: the box is queued at once.
    void RenderNode(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* manager) override
    {
        Render(context, manager);
    }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override
    {
        auto* c = static_cast<Fwd::RenderContext*>(context);
        c->m_world.SetIdentity();
        c->UpdateWorldMatrices();
        static_cast<Fwd::RenderManager*>(manager)->AddMeshRenderElement(c, m_mesh);
    }
    const Fwd::MeshRenderData* m_mesh = nullptr;
};

struct Bench : TessBench::SceneFrameBench {
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    Core::Ref<Fwd::BaseGeometry> geometryOwner{new Fwd::BaseGeometry()}, emptyOwner{new Fwd::BaseGeometry()},
            rowGeometryOwner{new Fwd::BaseGeometry()};
    Fwd::MaterialShadingState material;
    Fwd::MeshRenderData mesh, emptyMesh, rowMesh;
    BenchBoxNode box;
    std::unique_ptr<Fwd::ClonerNode> cloner;
    std::unique_ptr<Fwd::PlainMoEffectorNode> plainOwner = std::make_unique<Fwd::PlainMoEffectorNode>();
    std::unique_ptr<Fwd::RandomiseMoEffectorNode> randomiseOwner = std::make_unique<Fwd::RandomiseMoEffectorNode>();
    Fwd::PlainMoEffectorNode& plain = *plainOwner;
    Fwd::RandomiseMoEffectorNode& randomise = *randomiseOwner;
    Fwd::CloneInstanceContext prepared, preparedLarge;

    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        buffers.emplace_back(buffer);
        return buffer->Create(count, size, false, false, data) ? buffer : nullptr;
    }

    // A box of the half-size at z = 1 (36 vertices, 12 triangles): positions
    // and normals, four floats a corner.
    static void BoxCorners(float half, std::vector<float>& positions, std::vector<float>& normals)
    {
        const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (int f = 0; f < 6; ++f) {
            const float sign = f % 2 ? -1.0f : 1.0f;
            const int n = faces[f][0], u = faces[f][1], v = faces[f][2];
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3], q[3] = {0, 0, 0};
                p[n] = sign;
                p[u] = c[0];
                p[v] = c[1];
                q[n] = sign;
                positions.insert(positions.end(), {p[0] * half, p[1] * half, 1.0f + p[2] * half, 1.0f});
                normals.insert(normals.end(), {q[0], q[1], q[2], 0.0f});
            }
        }
    }

    bool MakeBox(float half, Fwd::BaseGeometry& geometry, Fwd::MeshRenderData& data)
    {
        std::vector<float> positions, normals;
        BoxCorners(half, positions, normals);
        geometry.m_positions = Make(36, 16, positions.data());
        geometry.m_normals = Make(36, 16, normals.data());
        if (!geometry.m_positions || !geometry.m_normals) return false;
        geometry.m_vertexCount = 36;
        const float lo[3] = {-half, -half, 1.0f - half}, hi[3] = {half, half, 1.0f + half};
        geometry.SetBounds(lo, hi);
        std::copy(lo, lo + 3, data.m_bounds);
        std::copy(hi, hi + 3, data.m_bounds + 3);
        data.m_geometry = &geometry;
        data.m_material = &material;
        return true;
    }

    bool Create()
    {
        if (!CreateSceneRenderer()) return false;
        material.m_lit = 1;
        material.m_colour[0] = 0.8f;
        if (!MakeBox(0.006f, *geometryOwner, mesh) || !MakeBox(kRowHalfSize, *rowGeometryOwner, rowMesh)) return false;
        Fwd::BaseGeometry& geometry = *geometryOwner;
        const float lo[3] = {-0.006f, -0.006f, 0.994f}, hi[3] = {0.006f, 0.006f, 1.006f};
        Fwd::BaseGeometry& empty = *emptyOwner;
        empty.m_positions = geometry.m_positions;
        empty.m_normals = geometry.m_normals;
        empty.m_vertexCount = 0;
        empty.SetBounds(lo, hi);
        emptyMesh = mesh;
        emptyMesh.m_geometry = &empty;
        box.m_mesh = &mesh;
        box.SetEndTime(1000000);

        for (Scenegraph::BaseMoEffectorNode* e : {static_cast<Scenegraph::BaseMoEffectorNode*>(&plain),
                                                  static_cast<Scenegraph::BaseMoEffectorNode*>(&randomise)}) {
            e->SetEndTime(1000000);
            e->m_worldMatrix.SetIdentity();
            e->m_falloffMode = Scenegraph::BaseMoEffectorNode::kFalloffInfinite;
            e->m_activeChannels = Scenegraph::BaseMoEffectorNode::kChannelPosition;
            e->m_blendAmount.SetValue(1.0f);
            e->m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionY].SetValue(0.01f);
        }
        // The randomise effector jitters depth only: the clones cover the
        // same pixels as the floor's, so the draws cost the same.
        randomise.m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionY].SetValue(0.0f);
        randomise.m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionZ].SetValue(0.002f);
        SetUpCloner(kGrid[0], kGrid[1], kGrid[2]);
        return PrepareFloor(kGrid, prepared) && PrepareFloor(kLargeGrid, preparedLarge);
    }

    void SetUpCloner(uint32_t x, uint32_t y, uint32_t z)
    {
        if (cloner) cloner->ReleaseFrameResources();
        cloner = std::make_unique<Fwd::ClonerNode>();
        cloner->SetEndTime(1000000);
        cloner->m_worldMatrix.SetIdentity();
        cloner->m_clonerWorldTransform.SetIdentity();
        cloner->m_mode = Cloner::kModeGrid;
        cloner->AddChild(&box);
        box.m_mesh = &mesh;
        const float counts[3] = {float(x), float(y), float(z)};
        for (int a = 0; a < 3; ++a) {
            cloner->GetClonerEnvelope(Cloner::ClonerEnvelope(Cloner::kGridCountX + a)).SetValue(counts[a]);
            cloner->GetClonerEnvelope(Cloner::ClonerEnvelope(Cloner::kGridSizeX + a)).SetValue(kGridSize[a]);
        }
    }

    // The row: "Num Clones" 1e9 in the iterative mode with no turn or
    // scale of its own, so that every clone stands at the first's place.
    void SetUpRowCloner()
    {
        SetUpCloner(1, 1, 1);
        cloner->m_mode = Cloner::kModeIterative;
        cloner->GetClonerEnvelope(Cloner::kNumClones).SetValue(1e9f);
        box.m_mesh = &rowMesh;
    }

    void SetEffectors(int count)
    {
        cloner->m_effectors.ClearLinks();
        if (count > 0) cloner->m_effectors.AddLink(&plain);
        if (count > 1) cloner->m_effectors.AddLink(&randomise);
    }

    // The cloner's grid as prepared instances (the clone index in [3][3]).
    bool PrepareFloor(const uint32_t (&grid)[3], Fwd::CloneInstanceContext& instances)
    {
        const uint32_t n = grid[0] * grid[1] * grid[2];
        if (!instances.AllocateBuffers(n, false, false)) return false;
        std::vector<float> transforms, inverses;
        for (uint32_t t = 0; t < n; ++t) {
            const uint32_t i[3] = {t % grid[0], (t / grid[0]) % grid[1], t / (grid[0] * grid[1])};
            float p[3];
            for (int a = 0; a < 3; ++a) p[a] = (float(i[a]) / float(grid[a] - 1) - 0.5f) * kGridSize[a];
            p[1] += 0.01f;
            transforms.insert(transforms.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], float(t)});
            inverses.insert(inverses.end(), {1, 0, 0, -p[0], 0, 1, 0, -p[1], 0, 0, 1, -p[2], 0, 0, 0, 1});
        }
        const uint32_t count[4] = {n, 0, 0, 0};
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        D3D11::StructuredBuffer* t = Make(n, 64, transforms.data());
        D3D11::StructuredBuffer* i = Make(n, 64, inverses.data());
        D3D11::StructuredBuffer* c = Make(4, 4, count);
        if (!gpu || !t || !i || !c) return false;
        gpu->CopyResource(instances.m_transformBuffer->GetBuffer(), t->GetBuffer());
        gpu->CopyResource(instances.m_inverseTransposeBuffer->GetBuffer(), i->GetBuffer());
        gpu->CopyResource(instances.m_argumentBuffer->GetBuffer(), c->GetBuffer());
        return true;
    }

    ~Bench()
    {
        if (cloner) cloner->ReleaseFrameResources();
        ReleaseManager();
        cloner.reset();
        plainOwner.reset();
        randomiseOwner.reset();
        prepared.Release();
        preparedLarge.Release();
        ReleaseScene();
        buffers.clear();
        geometryOwner.Reset();
        emptyOwner.Reset();
        rowGeometryOwner.Reset();
        if (device) device->Close();
    }

    void QueueFloor(bool large = false)
    {
        BeginFrame(Core::Vector3(0.3f, -0.4f, 1));
        context->m_cloneInstances = large ? preparedLarge : prepared;
        box.Render(context.get(), manager);
        context->m_cloneInstances.Reset();
        manager->PrepareFrame(context.get());
    }

    void QueueCloner()
    {
        BeginFrame(Core::Vector3(0.3f, -0.4f, 1));
        cloner->RenderChildren(nullptr, context.get(), manager);
        manager->PrepareFrame(context.get());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Compile the permutations once, outside the measured frames.
        for (int effectors : {1, 2}) {
            b.SetEffectors(effectors);
            b.QueueCloner();
            b.Run();
            b.Finish();
        }
        for (bool large : {false, true}) {
            b.QueueFloor(large);
            b.Run();
            b.Finish();
        }
    });
}

// The cloner's grid for a row: the large one for /262144.
void SetUpRowCloner(Bench& b, int64_t clones)
{
    if (clones >= 262144)
        b.SetUpCloner(kLargeGrid[0], kLargeGrid[1], kLargeGrid[2]);
    else
        b.SetUpCloner(kGrid[0], kGrid[1], kGrid[2]);
}

void BM_Floor(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const bool large = state.range(0) >= 262144;
    TessBench::TimeFrames(state, *b, [b, large] { b->QueueFloor(large); });
}

void BM_Cloner(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const bool large = state.range(0) >= 262144;
    SetUpRowCloner(*b, large ? 262144 : 100000);
    b->SetEffectors(large ? 1 : int(state.range(0)));
    TessBench::TimeFrames(state, *b, [b] { b->QueueCloner(); });
    SetUpRowCloner(*b, 100000);
}

// The frame of Floor/262144 (/0) or of Cloner/262144 (/1) under the GPU
// timer: its sections in ms a frame, so that the cloner's own passes
// (ClonerGenerateClones, within the frame's RenderPreRenderOperations)
// stand beside the draws both make.
void BM_ClonerPasses(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const bool cloner = state.range(0) != 0;
    SetUpRowCloner(*b, 262144);
    b->SetEffectors(1);
    TessBench::GpuSections sections;
    for (auto _ : state) {
        sections.BeginFrame();
        if (cloner)
            b->QueueCloner();
        else
            b->QueueFloor(true);
        b->Run();
        b->Finish();
        sections.EndFrame();
    }
    b->manager->ResetFrame();
    sections.Report(state, [](const std::string& name) { return name.find('@') == std::string::npos; });
    SetUpRowCloner(*b, 100000);
}

void BM_ClonerRepeat(benchmark::State& state)
{
    Bench* b = GetBench(state);
    SetUpRowCloner(*b, 262144);
    b->SetEffectors(1);
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    gpu->SetDrawsRasterized(false);
    gpu->SetUnrasterizedDrawsTrimmed(state.range(0) != 0);
    TessBench::TimeFrames(state, *b, [b] { b->QueueCloner(); });
    gpu->SetUnrasterizedDrawsTrimmed(false);
    gpu->SetDrawsRasterized(true);
    SetUpRowCloner(*b, 100000);
}

void BM_ClonerRow(benchmark::State& state)
{
    Bench* b = GetBench(state);
    b->SetUpRowCloner();
    b->SetEffectors(0);
    TessBench::TimeFrames(state, *b, [b] { b->QueueCloner(); });
    SetUpRowCloner(*b, 100000);
}

// The floors in plain GL on the renderer's context: the box as 24 corners
// (position and normal) and 36 indices, so that the vertex stage runs once
// a corner of a box rather than once a triangle corner, and one affine
// matrix a box (three rows, 48 bytes) as instanced attributes, all in
// immutable buffers made once; one indexed instanced draw a frame under the
// camera, a LESS depth test and the light of the cloner's frame, into
// targets of the frame's size, no culling and no blending as the engine
// draws. A frame uploads nothing.
const char* const kFloorVs = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normalIn;
layout(location = 2) in vec4 row0;
layout(location = 3) in vec4 row1;
layout(location = 4) in vec4 row2;
layout(location = 0) uniform vec4 viewProjection[4]; // the rows of the row-vector matrix
layout(location = 0) out vec3 normal;
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    vec4 p = vec4(position, 1.0);
    mat4 toClip = mat4(viewProjection[0], viewProjection[1], viewProjection[2], viewProjection[3]);
    gl_Position = toClip * vec4(dot(row0, p), dot(row1, p), dot(row2, p), 1.0);
    normal = vec3(dot(row0.xyz, normalIn), dot(row1.xyz, normalIn), dot(row2.xyz, normalIn));
}
)";
const char* const kFloorPs = R"(#version 450
layout(location = 0) uniform vec4 lightDirection;
layout(location = 0) in vec3 normal;
layout(location = 0) out vec4 colour;
void main()
{
    float d = max(dot(normalize(normal), -lightDirection.xyz), 0.0);
    colour = vec4(0.8 * d, 0.0, 0.0, 1.0);
}
)";

// The box of the half-size at z = 1 as 24 corners (position, normal: six
// floats a corner) and the 36 indices of its 12 triangles.
void IndexedBox(float half, std::vector<float>& corners, std::vector<uint32_t>& indices)
{
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const uint32_t first = uint32_t(corners.size() / 6);
            for (const auto& c : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = sign;
                p[u] = c.first;
                p[v] = c.second;
                n[axis] = sign;
                corners.insert(corners.end(), {p[0] * half, p[1] * half, 1.0f + p[2] * half, n[0], n[1], n[2]});
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + i);
        }
}

// The grid's clones as affine rows (the cloner's places with the plain
// effector's lift), or count clones at the first one's place.
std::vector<float> FloorRows(const uint32_t (&grid)[3], uint32_t count, bool coincident)
{
    std::vector<float> rows;
    rows.reserve(size_t(count) * 12);
    for (uint32_t t = 0; t < count; ++t) {
        float p[3] = {0, 0, 0};
        if (!coincident) {
            const uint32_t i[3] = {t % grid[0], (t / grid[0]) % grid[1], t / (grid[0] * grid[1])};
            for (int a = 0; a < 3; ++a) p[a] = (float(i[a]) / float(grid[a] - 1) - 0.5f) * kGridSize[a];
            p[1] += 0.01f;
        }
        rows.insert(rows.end(), {1, 0, 0, p[0], 0, 1, 0, p[1], 0, 0, 1, p[2]});
    }
    return rows;
}

void TimeGlFloor(benchmark::State& state, float half, const std::vector<float>& rows)
{
    using namespace Platform::Gpu;
    Bench* b = GetBench(state);
    D3D11::RenderDevice::GetGpuContext()->ClearState();
    GLuint programs[2] = {gl.CreateShaderProgramv(GL_VERTEX_SHADER, 1, &kFloorVs),
                          gl.CreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &kFloorPs)};
    for (GLuint p : programs) {
        GLint linked = 0;
        gl.GetProgramiv(p, GL_LINK_STATUS, &linked);
        if (!linked) {
            char text[2048] = {};
            gl.GetProgramInfoLog(p, sizeof(text), nullptr, text);
            state.SkipWithError(text);
            for (GLuint q : programs) gl.DeleteProgram(q);
            return;
        }
    }
    std::vector<float> corners;
    std::vector<uint32_t> indices;
    IndexedBox(half, corners, indices);
    const GLsizei instances = GLsizei(rows.size() / 12);
    GLuint buffers[3] = {}, textures[2] = {}, fbo = 0, vao = 0, pipeline = 0;
    gl.CreateBuffers(3, buffers);
    gl.NamedBufferStorage(buffers[0], GLsizeiptr(corners.size() * 4), corners.data(), 0);
    gl.NamedBufferStorage(buffers[1], GLsizeiptr(indices.size() * 4), indices.data(), 0);
    gl.NamedBufferStorage(buffers[2], GLsizeiptr(rows.size() * 4), rows.data(), 0);
    gl.CreateVertexArrays(1, &vao);
    gl.VertexArrayVertexBuffer(vao, 0, buffers[0], 0, 24);
    gl.VertexArrayVertexBuffer(vao, 1, buffers[2], 0, 48);
    gl.VertexArrayBindingDivisor(vao, 1, 1);
    gl.VertexArrayElementBuffer(vao, buffers[1]);
    for (GLuint a = 0; a < 5; ++a) {
        gl.EnableVertexArrayAttrib(vao, a);
        gl.VertexArrayAttribFormat(vao, a, a < 2 ? 3 : 4, GL_FLOAT, GL_FALSE, a < 2 ? a * 12 : (a - 2) * 16);
        gl.VertexArrayAttribBinding(vao, a, a < 2 ? 0 : 1);
    }
    gl.CreateTextures(GL_TEXTURE_2D, 2, textures);
    gl.TextureStorage2D(textures[0], 1, GL_RGBA8, Bench::kWidth, Bench::kHeight);
    gl.TextureStorage2D(textures[1], 1, GL_DEPTH_COMPONENT32F, Bench::kWidth, Bench::kHeight);
    gl.CreateFramebuffers(1, &fbo);
    gl.NamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, textures[0], 0);
    gl.NamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, textures[1], 0);
    gl.CreateProgramPipelines(1, &pipeline);
    gl.UseProgram(0);
    gl.UseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, programs[0]);
    gl.UseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, programs[1]);
    // The camera and light of the cloner's frame.
    b->BeginFrame(Core::Vector3(0.3f, -0.4f, 1));
    b->manager->ResetFrame();
    const Core::Vector3 light = Core::Vector3(0.3f, -0.4f, 1).Normalised();
    gl.ProgramUniform4fv(programs[0], 0, 4, &b->context->m_viewProjection.m[0][0]);
    const float towards[4] = {light.x, light.y, light.z, 0.0f};
    gl.ProgramUniform4fv(programs[1], 0, 1, towards);
    const float black[4] = {0, 0, 0, 1};
    const float far = 1.0f;
    for (auto _ : state) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, Bench::kWidth, Bench::kHeight);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.DepthMask(GL_TRUE);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearNamedFramebufferfv(fbo, GL_COLOR, 0, black);
        gl.ClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &far);
        gl.BindProgramPipeline(pipeline);
        gl.BindVertexArray(vao);
        gl.DrawElementsInstancedBaseVertexBaseInstance(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT,
                                                       nullptr, instances, 0, 0);
        gl.Finish();
    }
    // The frame's lit pixels, to set beside the engine's frame of the boxes.
    std::vector<uint8_t> frame(size_t(Bench::kWidth) * Bench::kHeight * 4);
    gl.GetTextureSubImage(textures[0], 0, 0, 0, 0, GLsizei(Bench::kWidth), GLsizei(Bench::kHeight), 1, GL_RGBA,
                          GL_UNSIGNED_BYTE, GLsizei(frame.size()), frame.data());
    size_t lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4) lit += frame[i] != 0;
    state.counters["lit_pixels"] = double(lit);
    gl.BindVertexArray(0);
    gl.BindProgramPipeline(0);
    gl.DeleteProgramPipelines(1, &pipeline);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteTextures(2, textures);
    gl.DeleteBuffers(3, buffers);
    for (GLuint p : programs) gl.DeleteProgram(p);
    D3D11::RenderDevice::GetGpuContext()->InvalidateGlState();
}

// BM_Floor/262144's and BM_Cloner/262144's boxes.
void BM_GlFloor(benchmark::State& state)
{
    TimeGlFloor(state, 0.006f, FloorRows(kLargeGrid, kLargeGrid[0] * kLargeGrid[1] * kLargeGrid[2], false));
}

// BM_ClonerRow's boxes.
void BM_GlFloorRow(benchmark::State& state) { TimeGlFloor(state, kRowHalfSize, FloorRows(kLargeGrid, kRowClones, true)); }

void BM_ClonerCpu(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const uint32_t side = state.range(0) >= 100000 ? 100 : 10;
    b->SetUpCloner(side, side, 10);
    b->SetEffectors(1);
    b->box.m_mesh = &b->emptyMesh;
    TessBench::TimeFrames(state, *b, [b] { b->QueueCloner(); });
    b->box.m_mesh = &b->mesh;
    b->SetUpCloner(kGrid[0], kGrid[1], kGrid[2]);
}

BENCHMARK(BM_Floor)->Arg(100000)->Arg(262144)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cloner)->Arg(1)->Arg(2)->Arg(262144)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClonerPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClonerRepeat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClonerRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlFloor)->Arg(262144)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlFloorRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClonerCpu)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
