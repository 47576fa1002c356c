#pragma once
// "Compress UV Animation" and "Decompress UV Animation": the image packed
// into the compressed UV-animation encoding ("Mode" 0 "RGBA (16 Bit)", 1
// "RGB (12 Bit)", the default, so that a new pair round-trips) and unpacked
// again. No blend, channel or "Shader" properties.

#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// "Mode", "Flip V" and "Quantisation" (the coding's rounding step;
// animatable).
// A document-side class for an apply step of its own.
class FwdCompressUVAnimationProcessNode : public FwdBasePostProcessNode {
public:
    FwdCompressUVAnimationProcessNode();
    ~FwdCompressUVAnimationProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::CompressUVAnimationPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::CompressUVAnimationPostProcessNode m_node;
};

// A document-side class for an apply step of its own.
class FwdDecompressUVAnimationProcessNode : public FwdBasePostProcessNode {
public:
    FwdDecompressUVAnimationProcessNode();
    ~FwdDecompressUVAnimationProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::DecompressUVAnimationPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::DecompressUVAnimationPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
