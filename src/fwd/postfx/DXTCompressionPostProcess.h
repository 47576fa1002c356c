#pragma once
// Block compression on the GPU: a frame (or any texture) coded into BC1
// (DXT1), BC3 (DXT5), BC3 holding HAP Q's scaled YCoCg, or BC4, one compute
// thread per 4 x 4 block. The output texture has the block format and the
// source's size rounded up to multiples of 4; it may be a staging texture,
// so the blocks can be read straight back:
//
//   DXTCompressionPostProcess compressor;
//   compressor.CompressHapQ(bc3Staging, frame, &context);  // then LockRead
//
// The effect is shared by every instance. Main thread only.

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class DXTCompressionPostProcess {
public:
    DXTCompressionPostProcess();
    ~DXTCompressionPostProcess();
    DXTCompressionPostProcess(const DXTCompressionPostProcess&) = delete;
    DXTCompressionPostProcess& operator=(const DXTCompressionPostProcess&) = delete;

    // Each codes source into output and answers true; false, with output
    // untouched, without the effect, an argument, an output of the right
    // format (BC1, BC3, BC3, BC4) or of the source's size rounded up to
    // multiples of 4. With alphaTest, BC1 blocks holding a pixel of alpha
    // below 0.3 are written in three-colour mode.
    bool CompressDXT1(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context, bool alphaTest);
    bool CompressDXT5(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);
    bool CompressHapQ(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);
    bool CompressBC4(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);

private:
    bool Compress(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context, uint32_t outputFormat,
                  const char* copyTechnique, uint32_t blockFormat, const char* technique, const char* section,
                  float alphaThreshold);

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
