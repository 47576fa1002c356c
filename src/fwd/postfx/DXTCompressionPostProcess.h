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
// As a post effect ("DXT Compression") it shows the layer's image as it
// looks after BC1 coding: the image is compressed into a BC1 texture of its
// size rounded up to multiples of 4 and drawn back with "CopyToOutput".
//
// The effect is shared by every instance; a document's custom effect (the
// node's shader slot) takes its place when set. Main thread only.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/DitherPostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class DXTCompressionPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "DXTCompressShader.fx";

    DXTCompressionPostProcess();
    ~DXTCompressionPostProcess() override;
    DXTCompressionPostProcess(const DXTCompressionPostProcess&) = delete;
    DXTCompressionPostProcess& operator=(const DXTCompressionPostProcess&) = delete;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    // The image replaced by its BC1-decoded form; unchanged when the node is
    // off or the compression or the draw-back cannot run.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Each codes source into output and answers true; false, with output
    // untouched, without the effect or one of its two techniques, an
    // argument, an output of the right format (BC1, BC3, BC3, BC4) or of the
    // source's size rounded up to multiples of 4. With alphaTest, BC1 blocks holding a pixel of alpha
    // below 0.3 are written in three-colour mode.
    bool CompressDXT1(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context, bool alphaTest);
    bool CompressDXT5(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);
    bool CompressHapQ(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);
    bool CompressBC4(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context);

    // The class's own effect (one reference held by this node), null while
    // no device could make it.
    // The dither node held beside the compression; it is not applied.
    const DitherPostProcessNode& GetDither() const { return m_dither; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

private:
    DitherPostProcessNode m_dither;
    // The shader slot, filled with the class's effect when empty.
    BaseShader* AcquireEffect();
    bool Compress(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context, uint32_t outputFormat,
                  const char* copyTechnique, uint32_t blockFormat, const char* technique, const char* section,
                  float alphaThreshold);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

struct DXTCompressionPostProcessType : Scenegraph::NodeTypeDeclaration<DXTCompressionPostProcess> {
    using N = DXTCompressionPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "2339B976-0DEA-4374-88EC-1A1F4366BAAE", "DXT Compression", "DXT Compression",
            "Post-FX::Image Compression",           0x808080,          "FwdDXTCompressionPostProcess"};
};

} // namespace Tessarine::Fwd
