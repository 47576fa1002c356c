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
// The effect is shared by every instance. Main thread only.

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class QDTCompressionPostProcess {
public:
    QDTCompressionPostProcess();
    ~QDTCompressionPostProcess();
    QDTCompressionPostProcess(const QDTCompressionPostProcess&) = delete;
    QDTCompressionPostProcess& operator=(const QDTCompressionPostProcess&) = delete;

    // Codes source into a corner target and a block buffer borrowed from the
    // render-target cache; the caller gives both back. False (nothing
    // borrowed) without the effect, a source or a context.
    bool CompressQDTBlocks(D3D11::RenderTarget*& corners, D3D11::StructuredBuffer*& blocks, D3D11::Texture* source,
                           RenderContext* context);
    // The same, copied into CPU-readable copies kept in the two slots (made
    // when empty or of another size).
    bool CompressToStaging(Core::Ref<D3D11::Texture>& corners, Core::Ref<D3D11::StructuredBuffer>& blocks,
                           D3D11::Texture* source, RenderContext* context);

    // The grid of a source's size: blocks across and down.
    static void GridSize(uint32_t width, uint32_t height, uint32_t& across, uint32_t& down);

private:
    bool Acquire();

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
