#pragma once
// Run-length compression of a rendered frame on the GPU, so that only the
// compacted bytes and their size travel to the CPU. Every row is encoded by
// its own thread group, the rows are then placed one after another
// (RLECompressShader.fx has the code). What callers rely on: the total byte
// size L in the first word of the size buffer, the encoded rows in the
// first L bytes of the data buffer.
//
// The effect "RLECompressShader" is shared by every compressor of the
// process: each holds one reference; the last to go forgets it. The five
// scratch buffers are borrowed from the device's render-target cache for
// each call and given back before it returns. Render thread only.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class LineRLECompressor {
public:
    LineRLECompressor();
    ~LineRLECompressor();
    LineRLECompressor(const LineRLECompressor&) = delete;
    LineRLECompressor& operator=(const LineRLECompressor&) = delete;

    // Queues the three passes over the source. The data buffer holds
    // width x height x 2 words and the size buffer 4 words (staging buffers
    // the caller maps later, or any buffers of those sizes). False, with
    // nothing dispatched, without the effect, an argument or those sizes.
    bool CompressLines(D3D11::StructuredBuffer* data, D3D11::StructuredBuffer* size, D3D11::Texture* source,
                       RenderContext* context);

    BaseShader* GetShader() const { return m_shader; }
    // The shared effect, null when no compressor lives.
    static BaseShader* GetSharedShader() { return s_shared; }

private:
    BaseShader* m_shader = nullptr; // one reference on s_shared
    static BaseShader* s_shared;
};

} // namespace Tessarine::Fwd
