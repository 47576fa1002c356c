#pragma once
// Running one deformer's kernels on the headless device: a mesh (the 4 x 4
// grid of the kernel references unless given) in structured buffers handed
// to DeformMesh, particles with half-float displacements handed to
// DeformParticles, and the results read back.

#include "FwdTestSupport.h"
#include "ObjectDeformReference.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TessTest {

namespace SurfaceRef = TessTest::DeformReference;

struct SurfaceMesh {
    std::vector<SurfaceRef::F4> positions = SurfaceRef::GridPoints();
    std::vector<SurfaceRef::F4> normals = std::vector<SurfaceRef::F4>(16, SurfaceRef::F4{0, 1, 0, 0});
    std::vector<float> uvs;          // two per vertex; none when empty
    std::vector<uint32_t> colours;   // RGBA8 per vertex; none when empty
    std::vector<uint32_t> chunkIndex;
    std::vector<SurfaceRef::F4> chunkCentres;
};

class SurfaceDeformerGpuFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        m_buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // The node's envelopes at their defaults (as a document without keys
    // evaluates them); tests then set the values they need.
    static void Defaults(Fwd::BaseObjectDeformerNode& node, Fwd::RenderContext* context)
    {
        node.EvaluateEnvelopes(context, 0.0f, false);
        node.m_falloffEnabled = 0;
        node.m_transformSpace = 1;
        node.m_worldMatrix.SetIdentity();
        node.m_localMatrix.SetIdentity();
        node.m_parentMatrix.SetIdentity();
    }

    D3D11::StructuredBuffer* Make(const void* data, uint32_t count, uint32_t size)
    {
        if (count == 0) return nullptr;
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    // The mesh's buffers as an owner hands them over.
    Fwd::DeformerBuffers Upload(const SurfaceMesh& mesh)
    {
        Fwd::DeformerBuffers b;
        b.m_positions = Make(mesh.positions.data(), uint32_t(mesh.positions.size()), 16);
        b.m_normals = Make(mesh.normals.data(), uint32_t(mesh.normals.size()), 16);
        b.m_uvs = Make(mesh.uvs.data(), uint32_t(mesh.uvs.size() / 2), 8);
        b.m_colours = Make(mesh.colours.data(), uint32_t(mesh.colours.size()), 4);
        b.m_chunkIndex = Make(mesh.chunkIndex.data(), uint32_t(mesh.chunkIndex.size()), 4);
        b.m_chunkCentres = Make(mesh.chunkCentres.data(), uint32_t(mesh.chunkCentres.size()), 16);
        return b;
    }

    // The positions after one DeformMesh of the node.
    std::vector<SurfaceRef::F4> Deform(Fwd::BaseObjectDeformerNode& node, const SurfaceMesh& mesh)
    {
        const Fwd::DeformerBuffers b = Upload(mesh);
        node.DeformMesh(m_context.get(), b);
        return ReadBack<SurfaceRef::F4>(b.m_positions);
    }

    // The colours after one DeformMesh of the node.
    std::vector<uint32_t> Paint(Fwd::BaseObjectDeformerNode& node, const SurfaceMesh& mesh)
    {
        const Fwd::DeformerBuffers b = Upload(mesh);
        node.DeformMesh(m_context.get(), b);
        return ReadBack<uint32_t>(b.m_colours);
    }

    // Particles at the positions with the starting displacements; the
    // displacements (xyz) after one DeformParticles of the node.
    std::vector<SurfaceRef::F3> DeformParticles(Fwd::BaseObjectDeformerNode& node,
                                                const std::vector<SurfaceRef::F4>& positions,
                                                const std::vector<SurfaceRef::F3>& start)
    {
        const uint32_t n = uint32_t(positions.size());
        std::vector<uint32_t> words(size_t(n) * 2, 0);
        for (uint32_t i = 0; i < n && i < start.size(); ++i) {
            words[2 * i] = uint32_t(Tessarine::Core::FloatToHalf(start[i][0])) |
                           (uint32_t(Tessarine::Core::FloatToHalf(start[i][2])) << 16);
            words[2 * i + 1] = uint32_t(Tessarine::Core::FloatToHalf(start[i][1]));
        }
        std::vector<SurfaceRef::F4> zeros(n, SurfaceRef::F4{0, 0, 0, 0});
        Fwd::ParticleGPUBufferSet set;
        set.m_positionLife = Make(positions.data(), n, 16);
        set.m_velocityTime = Make(zeros.data(), n, 16);
        set.m_property = Make(zeros.data(), n, 16);
        set.m_displacement = Make(words.data(), n, 8);
        set.m_particleCount = n;
        node.DeformParticles(m_context.get(), &set);
        const std::vector<uint32_t> out = ReadBack<uint32_t>(set.m_displacement);
        std::vector<SurfaceRef::F3> d(n);
        for (uint32_t i = 0; i < n && 2 * i + 1 < out.size(); ++i)
            d[i] = {Tessarine::Core::HalfToFloat(uint16_t(out[2 * i] & 0xFFFF)),
                    Tessarine::Core::HalfToFloat(uint16_t(out[2 * i + 1] & 0xFFFF)),
                    Tessarine::Core::HalfToFloat(uint16_t(out[2 * i] >> 16))};
        for (D3D11::StructuredBuffer** b : {&set.m_positionLife, &set.m_velocityTime, &set.m_property, &set.m_displacement})
            *b = nullptr;
        return d;
    }

    // A 16 x 16 float image borrowed from the cache whose red grows along
    // x and green along y (the texel centres' coordinates); null on failure.
    D3D11::RenderTarget* CoordinateImage(float blue, float alpha)
    {
        std::vector<float> texels(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                float* t = &texels[size_t(y * 16 + x) * 4];
                t[0] = (float(x) + 0.5f) / 16.0f;
                t[1] = (float(y) + 0.5f) / 16.0f;
                t[2] = blue;
                t[3] = alpha;
            }
        D3D11::RenderTarget* image = Fwd::FluidPass::BorrowTarget(16, 16, Gpu::FORMAT_R32G32B32A32_FLOAT);
        if (image) Context()->UpdateSubresource(image->GetTexture()->GetTexture(), 0, nullptr, texels.data(), 16 * 16, 0);
        return image;
    }
    // The 32-bit float channels of a texture read back, texel after
    // texel; empty for null.
    std::vector<float> TextureFloats(D3D11::Texture* texture)
    {
        if (!texture) return {};
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture(), 0);
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    std::vector<float> TargetTexels(D3D11::RenderTarget* target) { return TextureFloats(target->GetTexture()); }

    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

inline void ExpectPointsNear(const std::vector<SurfaceRef::F4>& got, const std::vector<SurfaceRef::F4>& expected,
                             float tolerance, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        for (int c = 0; c < 4; ++c) ASSERT_NEAR(got[i][c], expected[i][c], tolerance) << what << ": vertex " << i << " [" << c << "]";
}

} // namespace TessTest
