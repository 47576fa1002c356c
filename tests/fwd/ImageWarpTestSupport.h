#pragma once
// Image-warp tests: a warp node with its envelopes at their defaults, and
// a volume run through a warp's volume pass and read back.
#include "PostEffectTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/VolumeTexture.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "support/ImageWarpReference.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

// A translation, for moving a warp or its falloff node.
inline Tessarine::Core::Matrix44 WarpTranslation(float x, float y, float z)
{
    Tessarine::Core::Matrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Every envelope of the node evaluated without keys: its default value.
inline void WarpEnvelopeDefaults(Tessarine::Scenegraph::BaseNode& node)
{
    Tessarine::Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
}

// An image for "Mask Image" and the like: a video node's output texture
// of RGBA bytes or of float RGBA texels (rows top first), in range for all
// times.
class WarpImageSource final : public Tessarine::Fwd::VideoProcessingBaseNode {
public:
    WarpImageSource() { SetEndTime(100000); }
    Tessarine::D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    bool Fill(int width, int height, const std::vector<uint8_t>& rgba)
    {
        m_texture = Tessarine::Core::Ref<Tessarine::D3D11::Texture>(new Tessarine::D3D11::Texture());
        return m_texture->Create(uint32_t(width), uint32_t(height), 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                 false, rgba.data(), uint32_t(width) * 4, Tessarine::Platform::Gpu::FORMAT_UNKNOWN,
                                 false, Tessarine::Platform::Gpu::FORMAT_UNKNOWN);
    }
    bool Fill(int width, int height, const std::vector<std::array<float, 4>>& texels)
    {
        m_texture = Tessarine::Core::Ref<Tessarine::D3D11::Texture>(new Tessarine::D3D11::Texture());
        return m_texture->Create(uint32_t(width), uint32_t(height), 1,
                                 Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(),
                                 uint32_t(width) * 16, Tessarine::Platform::Gpu::FORMAT_UNKNOWN, false,
                                 Tessarine::Platform::Gpu::FORMAT_UNKNOWN);
    }
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> m_texture;
};

class ImageWarpGpuFixture : public PostEffectGpuFixture {
protected:
    // The node's output over the source against OpenCV's remap of the
    // source through map (within 2/255), and whether it moved the image
    // (somewhere by more than 0.02) or not (nowhere by more than 1/255) as
    // expected; folder holds the peer's files.
    void ExpectRemapLikePeer(Fwd::BasePostProcessNode& node, const WarpReference::Image& source,
                             const WarpReference::UvMap& map, WarpReference::Address address,
                             const std::string& folder, const std::string& name, bool expectMoved)
    {
        bool replaced = false;
        const std::vector<PostTexel> ours =
                RunFloat(node, source.texels, uint32_t(source.width), uint32_t(source.height), &replaced);
        EXPECT_TRUE(replaced) << name;
        std::string message;
        const WarpReference::Image theirs = WarpReference::RemapByPeer(source, map, address, folder, &message);
        ASSERT_FALSE(theirs.texels.empty()) << message;
        EXPECT_LE(WarpReference::MaxDifference(ours, theirs.texels), 2.0f / 255.0f) << name;
        const float moved = WarpReference::MaxDifference(ours, source.texels);
        if (expectMoved) EXPECT_GT(moved, 0.02f) << name;
        else EXPECT_LE(moved, 1.0f / 255.0f) << name;
    }
    // A mask whose red byte at (x, y) is red(x, y), filled into source.
    template <class Red>
    static void FillMask(WarpImageSource& source, int width, int height, Red red)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(red(x, y)), 0, 0, 255});
        EXPECT_TRUE(source.Fill(width, height, rgba));
    }

    // A cube volume of smooth values that repeat across the borders.
    static WarpReference::Volume SmoothVolume(int size)
    {
        WarpReference::Volume volume{size, size, size, {}};
        constexpr float kTurn = 6.2831853f;
        for (int z = 0; z < size; ++z)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const float u = (x + 0.5f) / size, v = (y + 0.5f) / size, w = (z + 0.5f) / size;
                    volume.texels.push_back({0.5f + 0.4f * std::sin(kTurn * u), 0.5f + 0.4f * std::cos(kTurn * v),
                                             0.5f + 0.4f * std::sin(kTurn * (w + u)), 1.0f});
                }
        return volume;
    }
    // The volume through the node's volume pass, read back; empty when the
    // node left the volume in place.
    std::vector<WarpReference::Texel> RunVolume(Fwd::BasePostProcessNode& node, const WarpReference::Volume& in)
    {
        return RunVolumeWith(in, [&](D3D11::VolumeTexture*& volume) { node.ApplyToVolume(m_context.get(), &volume, nullptr); });
    }
    // The same through any pass that replaces the volume it is given.
    template <class Apply>
    std::vector<WarpReference::Texel> RunVolumeWith(const WarpReference::Volume& in, Apply apply)
    {
        D3D11::VolumeTexture* volume =
                Cache().GetVolumeTexture(uint32_t(in.width), uint32_t(in.height), uint32_t(in.depth),
                                         Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT, 1, false);
        EXPECT_NE(volume, nullptr);
        if (!volume) return {};
        Context()->UpdateSubresource(volume->GetTexture(), 0, nullptr, in.texels.data(), uint32_t(in.width) * 16,
                                     uint32_t(in.width * in.height) * 16);
        D3D11::VolumeTexture* held = volume;
        apply(volume);
        std::vector<WarpReference::Texel> out;
        if (volume != held) {
            const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture());
            out.resize(bytes.size() / 16);
            if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 16);
        }
        Cache().UnlockCacheEntry(Cache().GetVolumeTextureList(), volume);
        return out;
    }
    // The volume resampled at every texel centre (the slice's centre too,
    // as the volume passes draw it) through
    // offset(u, v, w) -> (du, dv, dw), wrapped; blend: mixed with the
    // undisplaced sample by the common blend at amount 1 (mode 1), which
    // gives the displaced sample.
    template <class Offset>
    static std::vector<WarpReference::Texel> ResampleVolume(const WarpReference::Volume& in, Offset offset)
    {
        std::vector<WarpReference::Texel> out;
        for (int z = 0; z < in.depth; ++z)
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x) {
                    const float u = (x + 0.5f) / in.width, v = (y + 0.5f) / in.height, w = (z + 0.5f) / in.depth;
                    const std::array<float, 3> d = offset(u, v, w);
                    out.push_back(
                            WarpReference::Sample3D(in, u + d[0], v + d[1], w + d[2], WarpReference::Address::Wrap));
                }
        return out;
    }
};

} // namespace TessTest
