/*
 * Runs a post-effect node over a known image and returns the resulting texels to the test. The Run
 * helpers set the context's frame size, upload the image into a target borrowed from the render
 * target cache, and pass that target by reference to ProcessColourBuffer, which may put another
 * one in its place. Whatever target the variable then holds is read back and unlocked.
 * Multisampled runs add a drawing pass before the effect and a resolve after it. A test that calls
 * an Upload helper itself has to unlock the target it gets.
 */
#pragma once
// Post-effect tests: images uploaded into borrowed colour buffers, an
// effect run over them as a render layer's effect chain would, and the
// output read back as floats or bytes.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include "core/system/Ref.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

using PostTexel = std::array<float, 4>;

class PostEffectGpuFixture : public FwdGpuFixture {
protected:
    // An effect of tests/data, compiled with the engine's shader includes.
    static Tessarine::Core::Ref<Fwd::BaseShader> CompileTestEffect(const std::string& name)
    {
        // The shader gets only the last part of the path as its name: "fwd/postfx/fill-samples.fx"
        // becomes "fill-samples.fx". Without a slash, rfind gives npos, and npos + 1 wraps to 0,
        // so the whole name is kept.
        const std::string source = ReadTestData(name);
        Fwd::ShaderInclude include;
        Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        EXPECT_TRUE(effect->CreateFromSource(name.substr(name.rfind('/') + 1).c_str(), source.c_str(), source.size(),
                                             &include, nullptr, 0))
                << effect->GetErrors();
        return effect;
    }
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A borrowed float buffer holding the texels (rows top first).
    D3D11::RenderTarget* UploadFloat(const std::vector<PostTexel>& texels, uint32_t width, uint32_t height)
    {
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(target, nullptr);
        // EXPECT_NE records a failure but does not return, so the pointer still needs its own
        // check. The row pitch is width x 16 because a texel is four 4-byte floats; texels must
        // hold width x height entries.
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
        // Four bytes per pixel here, so a row of 18 pixels has a pitch of 72 bytes.
        if (target)
            Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), width * 4, 0);
        return target;
    }
    // A borrowed multisampled float buffer with every sample of a pixel
    // holding its texel, drawn with the node's full-screen triangle.
    D3D11::RenderTarget* UploadFloatSamples(const std::vector<PostTexel>& texels, uint32_t width, uint32_t height,
                                            uint32_t samples, Fwd::BasePostProcessNode& node)
    {
        // Compiled on first use and kept for later calls in the same test; TearDown lets it go.
        if (!m_fillSamples) m_fillSamples = CompileTestEffect("fwd/postfx/fill-samples.fx");
        // Direct3D 11 does not allow UpdateSubresource on a multisampled texture. The texels
        // therefore go into a single-sample target first, and a full-screen pass copies them into
        // the multisampled one.
        D3D11::RenderTarget* single = UploadFloat(texels, width, height);
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R32G32B32A32_FLOAT, samples);
        EXPECT_NE(target, nullptr);
        if (target && single) {
            Fwd::PostEffectPasses::SetTarget(m_fillSamples.Get(), "FILLSOURCE", single);
            EXPECT_TRUE(Fwd::PostEffectPasses::DrawPass(m_fillSamples.Get(), "FillSamples",
                                                        node.GetFullScreenTriangle(), m_context.get(), &target, 1));
            // Unbinds the source before it goes back to the cache, so the effect keeps no
            // reference to a target that may be lent out again.
            Fwd::PostEffectPasses::SetTarget(m_fillSamples.Get(), "FILLSOURCE", nullptr);
        }
        if (single) Cache().UnlockRenderTarget(single);
        return target;
    }
    // The float texels of a multisampled buffer, resolved.
    std::vector<PostTexel> ReadFloatResolved(D3D11::RenderTarget* target)
    {
        // A multisampled texture cannot be read back directly, so it is resolved into a
        // single-sample target of the same size and format. The input has to be in the 32-bit
        // float format as well, as the resolve names that format for both sides.
        D3D11::RenderTarget* resolved = Cache().GetRenderTarget(int32_t(target->GetWidth()),
                                                                int32_t(target->GetHeight()),
                                                                Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        Context()->ResolveSubresource(resolved->GetTexture()->GetTexture(), 0, target->GetTexture()->GetTexture(), 0,
                                      Gpu::FORMAT_R32G32B32A32_FLOAT);
        std::vector<PostTexel> texels = ReadFloat(resolved);
        Cache().UnlockRenderTarget(resolved);
        return texels;
    }
    // The effect over float texels in every sample of a multisampled
    // buffer; the resolved output. The output keeps the sample count.
    std::vector<PostTexel> RunFloatSamples(Fwd::BasePostProcessNode& node, const std::vector<PostTexel>& texels,
                                           uint32_t width, uint32_t height, uint32_t samples)
    {
        m_context->m_frameWidth = int32_t(width);
        m_context->m_frameHeight = int32_t(height);
        D3D11::RenderTarget* buffer = UploadFloatSamples(texels, width, height, samples, node);
        // Remembers the pointer only to compare it after the call. It is not dereferenced again,
        // since the effect may have given that target back by then.
        D3D11::RenderTarget* const input = buffer;
        node.ProcessColourBuffer(buffer, m_context.get());
        // Unlike RunFloat, this helper expects the effect to replace its input, so an effect that
        // skips fails the test here.
        EXPECT_NE(buffer, input) << "the effect left the layer";
        std::vector<PostTexel> out;
        if (buffer) {
            EXPECT_EQ(buffer->GetSampleCount(), samples);
            out = ReadFloatResolved(buffer);
            Cache().UnlockRenderTarget(buffer);
        }
        return out;
    }
    void TearDown() override
    {
        // The shader is released before the base fixture's teardown runs.
        m_fillSamples.Reset();
        FwdGpuFixture::TearDown();
    }
    std::vector<PostTexel> ReadFloat(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        // The count comes from the bytes read, 16 to a texel: a 2 x 2 image gives 64 bytes and so
        // 4 texels. This relies on ReadTexture returning rows without padding, and on the target
        // being in the four-float format.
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
        // A skipped effect leaves the pointer unchanged, which is how a test can tell a skip from
        // an effect that drew an identical image.
        if (replaced) *replaced = buffer != input;
        // A null buffer gives an empty vector, so the caller's comparison fails instead of the
        // read-back dereferencing null.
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
        // Only the target left in the variable is unlocked. If the effect replaced the input, the
        // uploaded target is not unlocked here.
        if (buffer) Cache().UnlockRenderTarget(buffer);
        return out;
    }

    Tessarine::Core::Ref<Fwd::BaseShader> m_fillSamples;
};

} // namespace TessTest
