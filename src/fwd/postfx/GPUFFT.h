#pragma once
// Two-dimensional discrete Fourier transforms of RGB images on the GPU, in
// place on a pair of textures (real and imaginary parts, four floats a
// texel): radix 2, decimation in time, one compute thread group per line
// with the whole line in group-shared memory, first every row then every
// column. Lines of 32, 64, 128, 256 and 512 values; a pass over any other
// length does nothing. Forward is sum x_k e^(-2 pi i jk/N) per axis; the
// inverse carries the factor 1/(width x height), so it undoes the forward
// transform. Only red, green and blue are transformed (the fourth channel
// of a result means nothing).
//
// Each line length has its own class-shared effect ("GPUFFT32Shader" ...
// "GPUFFT512Shader"); the butterfly tables (N x log2 N texels: the two
// input indices, cos and -sin of the twiddle angle, per thread and stage)
// are made on the CPU once per direction and length and kept. Main thread
// only.

#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class GPUFFT : public Core::RefCounter {
public:
    static constexpr int32_t kLengthCount = 5;
    static constexpr uint32_t kMinLength = 32;
    static constexpr uint32_t kMaxLength = 512;
    static constexpr int32_t kRowPass = 0;
    static constexpr int32_t kColumnPass = 1;

    GPUFFT();
    ~GPUFFT() override;
    GPUFFT(const GPUFFT&) = delete;
    GPUFFT& operator=(const GPUFFT&) = delete;

    // Rows, then columns, of the two textures (same size and format); the
    // result replaces their contents. A failing pass is skipped.
    void Transform2D(RenderContext* context, bool inverse, D3D11::Texture* real, D3D11::Texture* imaginary);
    // One set of line transforms of the given length over `lines` lines;
    // false (targets untouched) for an unsupported length, a missing effect
    // or technique, or no butterfly table.
    bool Pass(RenderContext* context, int32_t direction, bool inverse, uint32_t length, uint32_t lines,
              D3D11::Texture* sourceReal, D3D11::Texture* sourceImaginary, D3D11::Texture* targetReal,
              D3D11::Texture* targetImaginary);
    // The butterfly table of the direction and length, made on first use.
    D3D11::Texture* GetButterflyTexture(int32_t direction, uint32_t length);

    // The index of a supported length (0 for 32 ... 4 for 512), else -1.
    static int32_t LengthIndex(uint32_t length);
    // The stage count of a length: the truncated quotient of the natural
    // logarithms of the length and 2, in single precision.
    static uint32_t StageCount(uint32_t length);
    // The butterfly table's texels, four floats each, stage after stage.
    static std::vector<float> MakeButterflyData(uint32_t length);

    BaseShader* GetEffect(int32_t index) const { return index >= 0 && index < kLengthCount ? m_effects[index] : nullptr; }
    uint32_t GetButterflyTextureCount() const { return m_butterflies.GetCount(); }

private:
    struct Butterfly {
        D3D11::Texture* m_texture = nullptr; // one reference
        uint32_t m_width = 0;
        uint32_t m_length = 0;
        int32_t m_direction = 0;
    };

    BaseShader* m_effects[kLengthCount] = {}; // one reference each on the shared effects
    DynamicArray<Butterfly> m_butterflies;
};

} // namespace Tessarine::Fwd
