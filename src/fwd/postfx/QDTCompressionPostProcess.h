#pragma once
// Two-channel block compression on the GPU, the QDV codec's frame layout: a
// picture of W x H pixels (rounded up to multiples of 16) becomes an
// N x M grid of corner values, N = W16 / 8 and M = H16 / 8 (R16G16_FLOAT, one
// per 8 x 8 block), and N x M 64-byte blocks holding two 4-bit codes per
// pixel: its distance from the bilinear blend of its block's corners in
// eighths of their range. The first two channels of the source are coded.
//
//   QDTCompressionPostProcess compressor;
//   Core::Ref<D3D11::Texture> corners;            // kept across frames
//   Core::Ref<D3D11::StructuredBuffer> blocks;
//   compressor.CompressToStaging(corners, blocks, frame, &context);
//   // map both: N x M x 4 bytes of corners, N x M x 64 bytes of blocks
//
// As a post effect ("QDT Compression") it shows the layer's image as it
// looks after the coding: the blocks are decoded back with "CopyToOutput".
//
// The effect is shared by every instance; a document's custom effect (the
// node's shader slot) takes its place when set. Main thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/DitherPostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class QDTCompressionPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "QDTCompressShader.fx";

    QDTCompressionPostProcess();
    ~QDTCompressionPostProcess() override;
    QDTCompressionPostProcess(const QDTCompressionPostProcess&) = delete;
    QDTCompressionPostProcess& operator=(const QDTCompressionPostProcess&) = delete;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    // The image replaced by its decoded form (first two channels, blue 0,
    // alpha 1); unchanged when the node is off or the coding cannot run.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Codes source into a corner target and a block buffer borrowed from the
    // render-target cache; the caller gives both back. False (nothing
    // borrowed) without the effect or one of its two coding passes, a
    // source or a context.
    bool CompressQDTBlocks(D3D11::RenderTarget*& corners, D3D11::StructuredBuffer*& blocks, D3D11::Texture* source,
                           RenderContext* context);
    // The same, copied into CPU-readable copies kept in the two slots (made
    // when empty or of another size).
    bool CompressToStaging(Core::Ref<D3D11::Texture>& corners, Core::Ref<D3D11::StructuredBuffer>& blocks,
                           D3D11::Texture* source, RenderContext* context);

    // The grid of a source's size: blocks across and down.
    static void GridSize(uint32_t width, uint32_t height, uint32_t& across, uint32_t& down);

    // The dither node held beside the compression; it is not applied.
    const DitherPostProcessNode& GetDither() const { return m_dither; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

private:
    DitherPostProcessNode m_dither;
    // The shader slot, filled with the class's effect when empty.
    BaseShader* AcquireEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

struct QDTCompressionPostProcessType : Scenegraph::NodeTypeDeclaration<QDTCompressionPostProcess> {
    using N = QDTCompressionPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "78E14778-EB7B-4BDF-AC3B-CFF782245294", "QDT Compression", "QDT Compression", "Test", 0x808080,
            "FwdQDTCompressionPostProcess"};
};

} // namespace Tessarine::Fwd
