#pragma once
// A stand-in for the nodes that feed post effects' image inputs: a
// video-processing node, in range, whose output is a float RGBA texture
// made from texels given rows top first.
#include "FwdTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoProcessingBaseNode.h"

#include <array>
#include <memory>
#include <vector>

namespace TessTest {

class FloatImageSourceNode final : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

// The node showing width x height texels (the device must exist).
inline std::unique_ptr<FloatImageSourceNode> MakeFloatImageSource(int width, int height,
                                                                  const std::vector<std::array<float, 4>>& texels)
{
    auto source = std::make_unique<FloatImageSourceNode>();
    source->SetEndTime(100000);
    source->m_texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
    EXPECT_TRUE(source->m_texture->Create(uint32_t(width), uint32_t(height), 1,
                                          Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(),
                                          uint32_t(width) * 16, Tessarine::Platform::Gpu::FORMAT_UNKNOWN, false,
                                          Tessarine::Platform::Gpu::FORMAT_UNKNOWN));
    return source;
}

} // namespace TessTest
