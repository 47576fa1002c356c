#pragma once
// Complex fast Fourier transforms of one or two dimensions on the GPU, by
// the engine's own compute shader (radix-2 Stockham passes, one dispatch
// per pass, ping-ponging between two scratch buffers the FFT owns).
//
// Data layout of the input and output RawBuffers: width × height complex
// values, each two 32-bit floats (real, then imaginary), stored row after
// row (element (x, y) at byte (y × width + x) × 8). Width and height are
// powers of two. The buffers need unordered access and at least
// width × height × 8 bytes; the input is only read (it may be the output).
//
// Dimensions: height < 2 and width >= 2 is one transform of `width` values;
// otherwise every row, then every column, is transformed (a 1 × 256 FFT is
// a column transform of 256 values). Forward is sum x_k e^(-2πi jk/n),
// inverse the same with +2πi; neither is scaled (both scales are 1), so an
// inverse after a forward multiplies the data by width × height.
//
// Lifecycle: Create → any number of transforms → Release → Create again.
// Failures are level-1 records and false results. Main thread only.

#include <cstdint>

namespace Tessarine::D3D11 {

class RawBuffer;
class Shader;

class FFT {
public:
    static constexpr uint32_t kTemporaryCount = 4;

    FFT() = default;
    ~FFT();
    FFT(const FFT&) = delete;
    FFT& operator=(const FFT&) = delete;

    // Refuses a second creation ("Already created FFT."), a size of 1 × 1
    // ("Failed to create FFT - invalid dimension count.") and sizes that are
    // not powers of two or too large ("Failed to create FFT.").
    bool Create(uint32_t width, uint32_t height);
    // Makes the scratch buffers; called by Create.
    bool Precompute();
    bool ForwardTransform(RawBuffer* output, RawBuffer* input);
    bool InverseTransform(RawBuffer* output, RawBuffer* input);
    // Frees the scratch buffers and the effect; Create may follow.
    void Release();

    bool IsCreated() const { return m_created; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetDimensionCount() const { return m_dimensions; }
    // Scratch buffers in use (2 once created), and the bytes each holds.
    uint32_t GetTemporaryCount() const { return m_temporaryCount; }
    RawBuffer* GetTemporary(uint32_t index) const { return index < kTemporaryCount ? m_temporaries[index] : nullptr; }

private:
    // Runs every pass from the input into the output; false with the
    // given message on failure.
    bool Transform(RawBuffer* output, RawBuffer* input, float sign, const char* failure);

    bool m_created = false; // the transform object exists
    bool m_loaded = false;  // the effect is held
    Shader* m_shader = nullptr;
    uint32_t m_dimensions = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    float m_forwardScale = 1.0f;
    float m_inverseScale = 1.0f;
    uint32_t m_temporaryCount = 0;
    RawBuffer* m_temporaries[kTemporaryCount] = {};
};

} // namespace Tessarine::D3D11
