#pragma once
// Post-effect tests: images uploaded into borrowed colour buffers, an
// effect run over them as a render layer's effect chain would, and the
// output read back as floats or bytes.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/BasePostProcessNode.h"

#include <array>
#include <cstring>
#include <vector>

namespace TessTest {

using PostTexel = std::array<float, 4>;

class PostEffectGpuFixture : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A borrowed float buffer holding the texels (rows top first).
    D3D11::RenderTarget* UploadFloat(const std::vector<PostTexel>& texels, uint32_t width, uint32_t height)
    {
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(target, nullptr);
        if (target)
            Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, texels.data(), width * 16, 0);
        return target;
    }
    // A borrowed 8-bit RGBA buffer holding the bytes.
    D3D11::RenderTarget* UploadBytes(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
    {
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        EXPECT_NE(target, nullptr);
        if (target)
            Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), width * 4, 0);
        return target;
    }
    std::vector<PostTexel> ReadFloat(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        std::vector<PostTexel> texels(bytes.size() / 16);
        if (!texels.empty()) std::memcpy(texels.data(), bytes.data(), texels.size() * 16);
        return texels;
    }
    std::vector<uint8_t> ReadBytes(D3D11::RenderTarget* target)
    {
        return ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
    }
    // The effect over float texels; the output texels (the input's when
    // the effect skipped). The context's frame size is the image's.
    std::vector<PostTexel> RunFloat(Fwd::BasePostProcessNode& node, const std::vector<PostTexel>& texels,
                                    uint32_t width, uint32_t height, bool* replaced = nullptr)
    {
        m_context->m_frameWidth = int32_t(width);
        m_context->m_frameHeight = int32_t(height);
        D3D11::RenderTarget* input = UploadFloat(texels, width, height);
        D3D11::RenderTarget* buffer = input;
        node.ProcessColourBuffer(buffer, m_context.get());
        if (replaced) *replaced = buffer != input;
        std::vector<PostTexel> out = buffer ? ReadFloat(buffer) : std::vector<PostTexel>{};
        if (buffer) Cache().UnlockRenderTarget(buffer);
        return out;
    }
    std::vector<uint8_t> RunBytes(Fwd::BasePostProcessNode& node, const std::vector<uint8_t>& rgba, uint32_t width,
                                  uint32_t height)
    {
        m_context->m_frameWidth = int32_t(width);
        m_context->m_frameHeight = int32_t(height);
        D3D11::RenderTarget* buffer = UploadBytes(rgba, width, height);
        node.ProcessColourBuffer(buffer, m_context.get());
        std::vector<uint8_t> out = buffer ? ReadBytes(buffer) : std::vector<uint8_t>{};
        if (buffer) Cache().UnlockRenderTarget(buffer);
        return out;
    }
};

} // namespace TessTest
