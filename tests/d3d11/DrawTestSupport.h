#pragma once
// Drawing-helper tests: a headless render device with a small RGBA8 target
// bound as the only render target (viewport over it), textures made from
// pixel lists, and the target's pixels read back.
#include "ShaderTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "support/Rgba.h"
#include "support/gpu/GoldenImage.h"
#include "support/gpu/ReadBack.h"

#include <cstdint>
#include <vector>

namespace TessTest {


// Channels within the tolerance of each other.
inline bool NearBy(const Rgba& p, const Rgba& q, int tolerance)
{
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance &&
           std::abs(p.a - q.a) <= tolerance;
}

inline bool NearRgba(const Rgba& p, const Rgba& q) { return NearBy(p, q, 2); }
// The same by the name most tests call; the predicate of EXPECT_PRED2 is
// NearRgba, which no other helper overloads (the GPU fixture has a Near too).
inline bool Near(const Rgba& p, const Rgba& q) { return NearRgba(p, q); }

// Pixels as RGBA8 bytes, for the golden-image check.
inline std::vector<uint8_t> Bytes(const std::vector<Rgba>& pixels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    for (const Rgba& p : pixels)
        for (int c : {p.r, p.g, p.b, p.a}) bytes.push_back(uint8_t(c));
    return bytes;
}

inline std::ostream& operator<<(std::ostream& out, const Rgba& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

class DrawGpuFixture : public ShaderGpuFixture {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        ShaderGpuFixture::SetUp();
        m_target.Reset(new D3D11::RenderTarget());
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        Bind(m_target);
        m_target->Clear(0, 0, 0, 0);
    }
    void TearDown() override
    {
        Context()->ClearState();
        m_target.Reset();
        ShaderGpuFixture::TearDown();
    }

    void Bind(D3D11::RenderTarget* target)
    {
        Gpu::RenderTargetView* view = target->GetView();
        Context()->OMSetRenderTargets(1, &view, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = float(target->GetWidth());
        viewport.Height = float(target->GetHeight());
        viewport.MaxDepth = 1;
        Context()->RSSetViewports(1, &viewport);
        Gpu::Rect scissor;
        scissor.right = int32_t(target->GetWidth());
        scissor.bottom = int32_t(target->GetHeight());
        Context()->RSSetScissorRects(1, &scissor);
    }

    // Pixels of a width × height target to clip space (row vectors, y down).
    static Tessarine::Core::Matrix44 PixelProjection(float width = kSize, float height = kSize)
    {
        Tessarine::Core::Matrix44 m;
        m.m[0][0] = 2.0f / width;
        m.m[1][1] = -2.0f / height;
        m.m[3][0] = -1.0f;
        m.m[3][1] = 1.0f;
        return m;
    }

    // Every pixel of the target, row 0 at the top.
    std::vector<Rgba> ReadPixels(D3D11::RenderTarget* target = nullptr)
    {
        if (!target) target = m_target;
        const uint32_t w = target->GetWidth(), h = target->GetHeight();
        std::vector<Rgba> pixels;
        Ref<D3D11::Texture> staging(new D3D11::Texture());
        EXPECT_TRUE(staging->CreateStaging(w, h, Gpu::FORMAT_R8G8B8A8_UNORM));
        Context()->CopyResource(staging->GetTexture(), target->GetTexture()->GetTexture());
        void* data = nullptr;
        uint32_t pitch = 0;
        if (staging->LockRead(0, &data, &pitch, true)) {
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint8_t* p = static_cast<const uint8_t*>(data) + y * pitch + x * 4;
                    pixels.push_back({p[0], p[1], p[2], p[3]});
                }
            staging->Unlock(0);
        }
        return pixels;
    }
    Rgba Pixel(const std::vector<Rgba>& pixels, uint32_t x, uint32_t y, uint32_t width = kSize) const
    {
        return pixels.at(size_t(y) * width + x);
    }
    // Pixels within the tolerance of the colour in the rectangle [x0, x1) × [y0, y1).
    size_t CountNear(const std::vector<Rgba>& pixels, const Rgba& colour, uint32_t x0, uint32_t y0, uint32_t x1,
                     uint32_t y1, int tolerance = 2) const
    {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += NearBy(Pixel(pixels, x, y), colour, tolerance);
        return n;
    }

    // The four quadrants, near their outer corners, hold these colours.
    void ExpectQuadrants(const std::vector<Rgba>& pixels, const Rgba& topLeft, const Rgba& topRight,
                         const Rgba& bottomLeft, const Rgba& bottomRight)
    {
        const uint32_t a = kSize / 8, b = kSize * 7 / 8; // clear of the blends of linear sampling
        EXPECT_PRED2(NearRgba, Pixel(pixels, a, a), topLeft) << Pixel(pixels, a, a);
        EXPECT_PRED2(NearRgba, Pixel(pixels, b, a), topRight) << Pixel(pixels, b, a);
        EXPECT_PRED2(NearRgba, Pixel(pixels, a, b), bottomLeft) << Pixel(pixels, a, b);
        EXPECT_PRED2(NearRgba, Pixel(pixels, b, b), bottomRight) << Pixel(pixels, b, b);
    }

    // The bytes of a GPU buffer, through a staging copy.
    std::vector<uint8_t> ReadBuffer(Gpu::Buffer* buffer)
    {
        return TessTest::ReadBuffer(m_device->GetDevice(), Context(), buffer);
    }

    // An RGBA8 texture from bytes, rows packed; null on failure.
    Ref<D3D11::Texture> MakeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
    {
        Ref<D3D11::Texture> texture(new D3D11::Texture());
        if (!texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba.data(), width * 4,
                             Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
            return nullptr;
        return texture;
    }

    Ref<D3D11::RenderTarget> m_target;
};

} // namespace TessTest
