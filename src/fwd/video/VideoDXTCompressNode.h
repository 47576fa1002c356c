#pragma once
// Shows the chain's image as BC1 (DXT1) block compression leaves it: a
// compute pass ("DXT1Compress" of the node's effect, the document's shader
// when it gives one, else the built-in block-compression effect) codes
// every 4 x 4 block, the blocks are copied into a BC1 texture and sampling
// that texture decodes them into a target of the input's size and format.
// Sides that are not multiples of 4 are coded padded up to the next one
// (the last column and row repeated) and cropped back.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoFilterDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class VideoDXTCompressNode : public VideoProcessingBaseNode {
public:
    static constexpr const char* kEffectName = "DXTCompressShader.fx";

    VideoDXTCompressNode();
    ~VideoDXTCompressNode() override;

    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // A side rounded up to a multiple of the 4-texel block.
    static uint32_t BlockAlignedSide(uint32_t side) { return (side + 3u) & ~3u; }

    BaseShader* m_customEffect = nullptr; // the document's shader, not owned

private:
    BaseShader* m_effect = nullptr;    // in use this frame
    BaseShader* m_ownEffect = nullptr; // one reference on the shared built-in effect
};

struct VideoDXTCompressNodeType : Scenegraph::NodeTypeDeclaration<VideoDXTCompressNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"1E589C48-9ECA-4937-B492-47985295E46F",
                                                            "DXT Compress",
                                                            "Video DXT Compress",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoDXTCompressNode"};
    static constexpr Row kFilterRows[] = {VideoShaderRow<VideoDXTCompressNode>()};
};

} // namespace Tessarine::Fwd
