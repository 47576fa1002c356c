/*
 * Finds out which triangles of the level can be seen from inside it and gives them bake-set
 * numbers. Start fixes the grid, the image size and the bake-set views; Step is then called
 * repeatedly, each time rendering a few grid positions, until the last position triggers the
 * choice of active triangles, the assignment to bake sets and a log line. The visible and
 * on-screen buffers gather results over all scan positions first and are then cleared and reused
 * for each bake set. ReadBack has results only after that final step.
 */
#include "fwd/lights/GameplayBakeScan.h"

#include "core/math/Vector3.h"
#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/GpuMarker.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr uint32_t kTriangleGroup = 64;
const char* const kScanSource = "GameplayLightingNode";

// Draws vertexCount vertices, no vertex buffer, once per pass of the
// technique (the scan's vertex shaders fetch the octree's triangles).
void DrawWithoutVertices(BaseShader* effect, const char* technique, uint32_t vertexCount)
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !effect->SetTechnique(effect->GetTechnique(technique))) return;
    const uint32_t passes = effect->Begin();
    for (uint32_t p = 0; p < passes; ++p) {
        // Leaves the loop but still reaches End, which keeps Begin and End paired.
        if (!effect->BeginPass(p)) break;
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        gpu->Draw(vertexCount, 0);
        effect->EndPass();
    }
    effect->End();
}

// Uses the device without a test, so callers check it first, as RenderTriangleIndices does.
// MinDepth stays 0 from the initialiser.
void SetScanViewport(uint32_t width, uint32_t height)
{
    Gpu::Viewport viewport{};
    viewport.Width = float(width);
    viewport.Height = float(height);
    viewport.MaxDepth = 1.0f;
    D3D11::RenderDevice::GetInstance()->GetRenderTargetStack().SetViewport(viewport);
}

// Copies the whole buffer to a CPU-readable one and returns its words, or an empty list if any
// step fails. The elements must be 4 bytes wide, as CopyResource needs both buffers to be the same
// size.
std::vector<uint32_t> ReadWords(D3D11::StructuredBuffer* buffer)
{
    std::vector<uint32_t> out;
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!buffer || !gpu) return out;
    Core::Ref<D3D11::StructuredBuffer> readable(new D3D11::StructuredBuffer());
    if (!readable->CreateStaging(buffer->GetElementCount(), 4)) return out;
    gpu->CopyResource(readable->GetBuffer(), buffer->GetBuffer());
    if (const auto* words = static_cast<const uint32_t*>(readable->LockRead(true))) {
        out.assign(words, words + buffer->GetElementCount());
        readable->Unlock();
    }
    return out;
}

} // namespace

GameplayBakeScan::~GameplayBakeScan() { Release(); }

// Gives the borrowed buffers back and stops the scan: Step returns false until the next Start. The
// grid and the views stay until Start overwrites them.
void GameplayBakeScan::Release()
{
    Raytrace::GiveBack(m_visible);
    Raytrace::GiveBack(m_onScreen);
    Raytrace::GiveBack(m_active);
    Raytrace::GiveBack(m_bakeSet);
    m_triangleCount = 0;
    m_passesDone = 0;
    m_started = false;
}

void GameplayBakeScan::Start(uint32_t columns, uint32_t rows, const float boundsMin[3], const float boundsMax[3],
                             uint32_t lightmapWidth, uint32_t lightmapHeight)
{
    Release();
    // At least two each way, because Step divides by columns - 1 and rows - 1.
    m_columns = std::max(columns, 2u);
    m_rows = std::max(rows, 2u);
    // Triangles are drawn at twice the light map's size in each direction, so a 1024 x 1024 map is
    // scanned with 2048 x 2048 images. The lower limit avoids a zero-sized target and a division
    // by zero in the aspect.
    m_width = 2 * std::max(lightmapWidth, 1u);
    m_height = 2 * std::max(lightmapHeight, 1u);
    for (int k = 0; k < 3; ++k) m_boundsMin[k] = boundsMin[k], m_boundsMax[k] = boundsMax[k];
    // The views depend only on the bounds, so they are worked out once here and not for every
    // step.
    for (uint32_t i = 0; i < GameplayBake::kBakeSetCount; ++i)
        m_bakeSetViews[i] = GameplayBake::BakeSetViewProjection(i, m_boundsMin, m_boundsMax);
    m_started = true;
}

// Borrows and clears the two buffers only when there are none or the triangle count differs.
// Otherwise their content is left alone, which is how the results of one view carry over to the
// next.
bool GameplayBakeScan::EnsureBuffers(uint32_t count)
{
    if (m_visible && m_triangleCount == count) return true;
    // All four buffers are indexed by triangle, so a new count makes every one of them useless.
    // The active and bake-set buffers are borrowed again later by the methods that fill them.
    Raytrace::GiveBack(m_visible);
    Raytrace::GiveBack(m_onScreen);
    Raytrace::GiveBack(m_active);
    Raytrace::GiveBack(m_bakeSet);
    m_triangleCount = count;
    m_visible = Raytrace::BorrowBuffer(count, 4);
    m_onScreen = Raytrace::BorrowBuffer(count, 4);
    if (!m_visible || !m_onScreen) return false;
    m_visible->ClearUnorderedAccessView(0);
    m_onScreen->ClearUnorderedAccessView(0);
    return true;
}

// Draws the level twice from one view: first with depth, to store the nearest triangle of each
// pixel, then without depth, so that each triangle can compare its own pixels with the stored
// winner. The outcome goes into the visible and on-screen buffers, not into an image.
void GameplayBakeScan::RenderTriangleIndices(RenderContext* context, TriangleOctree& octree, BaseShader* effect,
                                             const Core::Matrix44& viewProjection, bool bakeSetMode)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    const uint32_t triangles = octree.GetTriangleCount();
    if (!device || !cache || !effect || !context || !octree.GetTriangleBuffer() || triangles == 0) return;
    if (!EnsureBuffers(triangles)) return;
    octree.BindToShader(effect);
    Raytrace::BindMatrix(effect, "BAKEVIEWPROJECTION", viewProjection);
    Raytrace::BindUInt(effect, "OUTPUTBUFFERWIDTH", m_width);
    Raytrace::BindUInt(effect, "OUTPUTBUFFERHEIGHT", m_height);
    Raytrace::BindUInt(effect, "BAKETRIANGLECOUNT", triangles);

    // The nearest triangle of every pixel (its index + 1; 0 where none).
    D3D11::RenderTarget* indices = cache->GetRenderTarget(int32_t(m_width), int32_t(m_height), Gpu::FORMAT_R32_UINT, 1);
    D3D11::DepthStencil* depth =
            cache->GetDepthStencil(int32_t(m_width), int32_t(m_height), Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    D3D11::RenderTarget* analysis =
            cache->GetRenderTarget(int32_t(m_width), int32_t(m_height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (indices && depth && analysis) {
        indices->Clear(0, 0, 0, 0);
        depth->Clear(1.0f);
        device->PushRenderTargets(&indices, 1, depth, false);
        SetScanViewport(m_width, m_height);
        DrawWithoutVertices(effect, bakeSetMode ? "RenderTriangleBakeIndicesCamera" : "RenderTriangleIndicesCamera",
                            triangles * 3);
        device->PopRenderTargets();

        // Every triangle again, without depth: the pixels it covers and
        // those it won.
        Raytrace::Bind(effect, "TRIANGLEINDEXTARGET", indices->GetTexture());
        Raytrace::Bind(effect, "RWTRIANGLEVISIBLEBUFFER", m_visible);
        Raytrace::Bind(effect, "RWTRIANGLEONSCREENBUFFER", m_onScreen);
        // This target only gives the second draw something to render to; its pixels are not read
        // afterwards.
        analysis->Clear(0, 0, 0, 0);
        device->PushRenderTargets(&analysis, 1, nullptr, false);
        SetScanViewport(m_width, m_height);
        DrawWithoutVertices(effect, bakeSetMode ? "RenderAnalyseBakeTriangleIndices" : "RenderAnalyseTriangleIndices",
                            triangles * 3);
        // The pipeline's pixel-stage writes stay bound until unbound.
        D3D11::RenderDevice::GetGpuContext()->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0,
                                                                                        nullptr, nullptr);
        // Follows the unbinding, which drops the render targets as well. In the opposite order the
        // targets restored here would be lost again.
        device->PopRenderTargets();
        Raytrace::Bind(effect, "RWTRIANGLEVISIBLEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::Bind(effect, "RWTRIANGLEONSCREENBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::Bind(effect, "TRIANGLEINDEXTARGET", static_cast<D3D11::Texture*>(nullptr));
    }
    // Each is returned on its own, because one may have been obtained while another was not.
    if (indices) cache->UnlockRenderTarget(indices);
    if (analysis) cache->UnlockRenderTarget(analysis);
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    // Left bound on purpose for the compute pass that follows in ComputeBakeSets, which does not
    // bind these two itself.
    Raytrace::Bind(effect, "TRIANGLEVISIBLEBUFFER", m_visible);
    Raytrace::Bind(effect, "TRIANGLEONSCREENBUFFER", m_onScreen);
}

void GameplayBakeScan::ComputeActive(RenderContext* context, TriangleOctree& octree, BaseShader* effect)
{
    if (!effect || !m_visible || !m_onScreen) return;
    if (!m_active) m_active = Raytrace::BorrowBuffer(m_triangleCount, 4);
    if (!m_active) return;
    // Every entry starts non-zero, which counts as active, until the shader writes its own answer.
    m_active->ClearUnorderedAccessView(0xFFFFFFFFu);
    octree.BindToShader(effect);
    Raytrace::BindUInt(effect, "BAKETRIANGLECOUNT", m_triangleCount);
    // Number 0 stands for the scan; the bake sets use 1 to 96.
    Raytrace::BindUInt(effect, "CURRENTBAKESETINDEX", 0);
    Raytrace::Bind(effect, "TRIANGLEVISIBLEBUFFER", m_visible);
    Raytrace::Bind(effect, "TRIANGLEONSCREENBUFFER", m_onScreen);
    Raytrace::Bind(effect, "RWTRIANGLEACTIVEBUFFER", m_active);
    // A last partial group of triangles gets its threads too.
    Raytrace::Run(effect, context, "GetActiveTriangles", CoveringGroups(m_triangleCount, kTriangleGroup), 1, 1);
    Raytrace::Bind(effect, "RWTRIANGLEACTIVEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::UnbindComputeWrites();
}

// Goes through the 96 views in order and passes a shrinking list of open triangles along. Each
// round reads one buffer and writes another, as one buffer cannot be both input and output of a
// dispatch. The scan's own list in m_active is only read, so ReadBack still finds it.
void GameplayBakeScan::ComputeBakeSets(RenderContext* context, TriangleOctree& octree, BaseShader* effect)
{
    if (!effect || !m_active) return;
    if (!m_bakeSet) m_bakeSet = Raytrace::BorrowBuffer(m_triangleCount, 4);
    if (!m_bakeSet) return;
    // 0 means no bake set, so a triangle that no view takes keeps that number.
    m_bakeSet->ClearUnorderedAccessView(0);
    Raytrace::BindFloat(effect, "BAKEVIEWNORMALTHRESHOLD", 0.5f);
    D3D11::StructuredBuffer* current = m_active;
    for (uint32_t i = 0; i < GameplayBake::kBakeSetCount; ++i) {
        float d[3], up[3];
        GameplayBake::BakeSetDirection(i, d, up);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BAKEVIEWDIRECTION")) p->SetFloat3(d);
        D3D11::StructuredBuffer* next = Raytrace::BorrowBuffer(m_triangleCount, 4);
        // Stops early but keeps the numbers already given; the clean-up after the loop still runs.
        if (!next) break;
        Raytrace::Bind(effect, "TRIANGLEACTIVEBUFFER", current);
        Raytrace::BindUInt(effect, "CURRENTBAKESETINDEX", i + 1);
        // Each view must be judged on its own pixels, so the results of the scan or of the
        // previous view are wiped first.
        m_visible->ClearUnorderedAccessView(0);
        m_onScreen->ClearUnorderedAccessView(0);
        RenderTriangleIndices(context, octree, effect, m_bakeSetViews[i], true);
        Raytrace::Bind(effect, "TRIANGLEACTIVEBUFFER", current);
        Raytrace::Bind(effect, "RWTRIANGLEACTIVEBUFFER", next);
        Raytrace::Bind(effect, "RWTRIANGLEBAKESETBUFFER", m_bakeSet);
        Raytrace::Run(effect, context, "GetActiveBakeSetTriangles", CoveringGroups(m_triangleCount, kTriangleGroup), 1,
                      1);
        Raytrace::Bind(effect, "RWTRIANGLEACTIVEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::Bind(effect, "RWTRIANGLEBAKESETBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::UnbindComputeWrites();
        // The input of this round is finished with, so no more than two extra buffers are out at a
        // time. The test protects m_active, which is the input of the first round.
        if (current != m_active) Raytrace::GiveBack(current);
        current = next;
    }
    Raytrace::Bind(effect, "TRIANGLEACTIVEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (current != m_active) Raytrace::GiveBack(current);
}

// Returns true once, in the call that completes the scan. False means that it is still running,
// has already ended, or cannot run.
bool GameplayBakeScan::Step(RenderContext* context, TriangleOctree& octree, BaseShader* effect)
{
    const uint32_t total = GetTotal();
    // The pass counter ends one above the total as a mark that the results are worked out. With 64
    // positions it reaches 64 after the last rendering and 65 after the assignment.
    if (!m_started || m_passesDone >= total + 1 || !effect || !octree.GetTriangleBuffer()) return false;
    GpuMarker marker("ScanVisibleTriangles");
    // ComputeBakeSets leaves its last number and its threshold of 0.5 in the effect, so the scan
    // binds its own values again.
    Raytrace::BindUInt(effect, "CURRENTBAKESETINDEX", 0);
    Raytrace::BindFloat(effect, "BAKEVIEWNORMALTHRESHOLD", -10.0f);
    const float aspect = float(m_width) / float(m_height);
    for (uint32_t k = 0; k < kPositionsPerStep && m_passesDone < total; ++k) {
        const uint32_t p = m_passesDone;
        // Spreads the positions over 0 to 1 with both ends included. In an 8 x 8 grid, position 13
        // is column 5 of row 1, giving u = 5 / 7 and v = 1 / 7.
        const float u = float(p % m_columns) / float(m_columns - 1);
        const float v = float(p / m_columns) / float(m_rows - 1);
        // Three headings of 0, 120 and 240 degrees, which with a field of view of 120 degrees
        // close the circle.
        for (float t : {0.0f, 0.5f, 1.0f})
            RenderTriangleIndices(context, octree, effect,
                                  GameplayBake::ScanViewProjection(u, v, t, m_boundsMin, m_boundsMax, aspect), false);
        m_passesDone = p + 1;
    }
    if (m_passesDone != total) return false;
    ComputeActive(context, octree, effect);
    ComputeBakeSets(context, octree, effect);
    ++m_passesDone;
    Results results;
    ReadBack(results);
    std::array<bool, GameplayBake::kBakeSetCount + 1> used{};
    uint32_t active = 0, sets = 0;
    for (size_t t = 0; t < results.m_active.size(); ++t) {
        active += results.m_active[t] != 0;
        // Limits the number to the last slot of the array, which has 97 entries so that 1 to 96
        // can be used directly. Number 0 is not counted as a set.
        const uint32_t n = std::min(results.m_bakeSet[t], GameplayBake::kBakeSetCount);
        if (n && !used[n]) used[n] = true, ++sets;
    }
    TESS_LOG(Core::LogLevel::Info, kScanSource, "scan")
            << "Visibility scan done: " << total << " positions, " << active << " of " << m_triangleCount
            << " triangles active, bake sets used: " << sets;
    return true;
}

// Returns false before the final step, when there is no active or bake-set buffer. The visible and
// on-screen lists then hold the values of the last bake-set view rendered, not those of the scan,
// as the buffers were reused.
bool GameplayBakeScan::ReadBack(Results& out) const
{
    if (!m_active || !m_bakeSet) return false;
    out.m_active = ReadWords(m_active);
    out.m_bakeSet = ReadWords(m_bakeSet);
    out.m_visible = ReadWords(m_visible);
    out.m_onScreen = ReadWords(m_onScreen);
    const size_t n = m_triangleCount;
    // The copies are as long as the buffers, so anything past the triangle count is cut off. A
    // failed copy stays short, and the check below reports it for the active and bake-set lists.
    for (auto* v : {&out.m_active, &out.m_bakeSet, &out.m_visible, &out.m_onScreen}) v->resize(std::min(v->size(), n));
    return out.m_active.size() == n && out.m_bakeSet.size() == n;
}

} // namespace Tessarine::Fwd
