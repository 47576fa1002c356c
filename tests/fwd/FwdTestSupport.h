#pragma once
// Renderer tests: a headless device with the shared render manager, a
// render context with an orthographic camera looking down +z over the
// square (-1, -1)..(1, 1), structured-buffer meshes, and a frame driven
// through the manager's stages the way the run-time scene drives it.
#include "d3d11/DrawTestSupport.h"
#include "support/TestPaths.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "core/renderer/ExrDecoder.h"
#include "core/system/Ref.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "platform/gpu/Context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

namespace Fwd = Tessarine::Fwd;

// The texels of half-float texture bytes of `channels` channels, row by
// row, as RGBA (channels it lacks read 0, alpha 1).
inline std::vector<std::array<float, 4>> HalfFloatTexels(const std::vector<uint8_t>& bytes, size_t channels = 4)
{
    std::vector<std::array<float, 4>> texels(bytes.size() / (2 * channels));
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = {0, 0, 0, 1};
        for (size_t c = 0; c < channels; ++c) {
            uint16_t half;
            std::memcpy(&half, &bytes[(i * channels + c) * 2], 2);
            texels[i][c] = Tessarine::Core::HalfToFloat(half);
        }
    }
    return texels;
}

// A file of tests/data as text; empty when missing.
inline std::string ReadTestData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Resources the cache lends out now, over every list.
inline int CountLent(D3D11::RenderTargetCache& cache)
{
    int n = 0;
    for (auto* list : {&cache.GetRenderTargetList(), &cache.GetDepthStencilList(), &cache.GetTextureList(),
                       &cache.GetStructuredBufferList(), &cache.GetRawBufferList()})
        for (auto* entry : *list) n += entry->IsLocked();
    return n;
}

// A structured buffer's contents read back as T; empty for null.
template <class T> std::vector<T> ReadBack(D3D11::StructuredBuffer* buffer)
{
    std::vector<T> out(buffer ? buffer->GetElementCount() * buffer->GetElementSize() / sizeof(T) : 0);
    if (!buffer) return out;
    if (const void* data = buffer->LockDebugBuffer()) std::memcpy(out.data(), data, out.size() * sizeof(T));
    if (buffer->GetDebugBuffer()) buffer->GetDebugBuffer()->Unlock();
    return out;
}

// A mesh of float4 streams in structured buffers.
struct TestMesh {
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> buffers;
    Tessarine::Core::Ref<Fwd::BaseGeometry> owner{NewGeometry()};
    Fwd::BaseGeometry& geometry = *owner;

    // Bounds of the square (-1, -1)..(1, 1) around z = 0.
    static Fwd::BaseGeometry* NewGeometry()
    {
        auto* geometry = new Fwd::BaseGeometry();
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        geometry->SetBounds(lo, hi);
        return geometry;
    }

    D3D11::StructuredBuffer* Make(const std::vector<float>& float4s)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(uint32_t(float4s.size() / 4), 16, false, false, float4s.data()));
        buffers.emplace_back(buffer);
        return buffer;
    }
    D3D11::StructuredBuffer* MakeIndices(const std::vector<uint32_t>& indices)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(uint32_t(indices.size()), 4, false, false, indices.data()));
        buffers.emplace_back(buffer);
        return buffer;
    }
    // The geometry's triangles: float4 positions and normals, and indices.
    void SetTriangles(const std::vector<float>& positions, const std::vector<float>& normals,
                      const std::vector<uint32_t>& indices)
    {
        geometry.m_positions = Make(positions);
        geometry.m_normals = Make(normals);
        geometry.m_indices = MakeIndices(indices);
        geometry.m_vertexCount = uint32_t(positions.size() / 4);
        geometry.m_indexCount = uint32_t(indices.size());
    }
};

class FwdGpuFixture : public DrawGpuFixture {
protected:
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_manager = Fwd::RenderManager::Acquire();
        m_context = std::make_unique<Fwd::RenderContext>();
        m_camera = std::make_unique<Tessarine::Scenegraph::BaseCameraNode>();
        // Orthographic, left-handed: x and y in -1..1, z in 0..10.
        m_camera->m_projection.m[2][2] = 0.1f;
        m_camera->m_view.SetIdentity();
    }
    void TearDown() override
    {
        if (m_manager) {
            m_manager->ResetFrame();
            m_manager->Release();
        }
        m_layer.reset();
        m_context.reset();
        DrawGpuFixture::TearDown();
    }

    // The start of a frame of kSize x kSize: the context, the manager and
    // the scene's own layer registered, passes created.
    void BeginFrame(const std::vector<int32_t>& passes, const float background[4])
    {
        m_context->BeginFrame();
        m_context->m_frameWidth = m_context->m_frameHeight = kSize;
        m_context->m_renderManager = m_manager;
        m_context->m_camera = m_camera.get();
        m_context->m_view = m_camera->m_view;
        m_context->m_projection = m_camera->m_projection;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -5);
        m_context->UpdateViewMatrices();
        m_manager->ResetFrame();
        if (!m_layer) m_layer = std::make_unique<Fwd::RenderLayer>();
        m_layer->m_ownDepthBuffer = true;
        m_layer->m_compositeKey = -1000000.0f;
        m_layer->SetClearColour(background[0], background[1], background[2], background[3]);
        for (int32_t type : passes) {
            Fwd::RenderPass* pass = m_manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == 0 ? 1 : 0;
            if (type == -5) {
                pass->m_clearFlags = 7;
                m_layer->m_deferred = true;
            }
        }
        m_manager->AddRenderLayer(m_layer.get());
        m_context->m_currentRenderLayer = m_layer.get();
    }

    // Lets a node queue its render elements for this frame at the identity
    // placement, in its time range whatever the time.
    void RenderAtIdentity(Tessarine::Scenegraph::BaseNode& node)
    {
        node.SetEndTime(100000);
        node.Update(nullptr, m_context.get(), m_manager);
        node.m_worldMatrix.SetIdentity();
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
    }

    // Prepares and runs the three stages, then copies the layer's
    // composition buffer into the test target.
    void RunFrame()
    {
        m_manager->PrepareFrame(m_context.get());
        m_manager->RenderPreRenderOperations(m_context.get());
        m_manager->ExecuteRenderPasses(m_context.get());
        m_manager->RenderPostRenderOperations(m_context.get());
        if (D3D11::RenderTarget* composed = m_layer->GetCompositionBuffer())
            Context()->CopyResource(m_target->GetTexture()->GetTexture(), composed->GetTexture()->GetTexture());
    }

    Fwd::RenderManager* m_manager = nullptr;
    std::unique_ptr<Fwd::RenderContext> m_context;
    std::unique_ptr<Tessarine::Scenegraph::BaseCameraNode> m_camera;
    std::unique_ptr<Fwd::RenderLayer> m_layer;
};

// A frame begun over the fixture's target, bound as the only render target,
// for tests that draw straight into it.
class FwdDirectDrawFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
    }
    void TearDown() override
    {
        m_device->PopRenderTargets();
        FwdGpuFixture::TearDown();
    }
};

// Three viewports bound on the context, as a caller that draws several
// views at once binds them (the first the whole target): Kept() says
// whether a draw that set viewports of its own gave back every one.
class BoundViewports {
public:
    BoundViewports(Gpu::Context* context, float size)
        : m_context(context), m_bound{{0, 0, size, size, 0, 1},
                                      {0, 0, size / 2, size / 2, 0, 1},
                                      {size / 2, size / 4, size / 4, size / 2, 0.25f, 0.75f}}
    {
        m_context->RSSetViewports(3, m_bound);
    }
    ::testing::AssertionResult Kept() const
    {
        Gpu::Viewport now[Gpu::kViewportSlots];
        uint32_t count = Gpu::kViewportSlots;
        m_context->RSGetViewports(&count, now);
        if (count != 3) return ::testing::AssertionFailure() << count << " viewports bound, not 3";
        for (uint32_t i = 0; i < 3; ++i)
            if (std::memcmp(&now[i], &m_bound[i], sizeof(Gpu::Viewport)) != 0)
                return ::testing::AssertionFailure() << "viewport " << i << " is " << now[i].TopLeftX << ","
                                                     << now[i].TopLeftY << " " << now[i].Width << " x "
                                                     << now[i].Height;
        return ::testing::AssertionSuccess();
    }

private:
    Gpu::Context* m_context;
    Gpu::Viewport m_bound[3];
};

// The buffer's contents read back as elements of T (through its staging
// twin).
template <class T>
std::vector<T> ReadStructuredBuffer(D3D11::StructuredBuffer* b)
{
    std::vector<T> out(b->GetElementCount() * b->GetElementSize() / sizeof(T));
    const void* data = b->LockDebugBuffer();
    EXPECT_NE(data, nullptr);
    if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
    if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
    return out;
}

// How many references the object holds.
inline int References(Tessarine::Core::RefCounter* object)
{
    object->AddRef();
    return object->Release();
}

} // namespace TessTest
