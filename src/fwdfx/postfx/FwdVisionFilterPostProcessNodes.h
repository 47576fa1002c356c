#pragma once
// The filter and morphology post-effect types whose run-time nodes are one
// image operation each: "Bit Crush", "Dilate", "Erode", "Median Filter",
// "Crop" and "Generate Normal Map" (group "Post-FX::Image Processing").
// None has a "Shader": their run-time nodes draw with the operation set.

#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdBitCrushPostProcessNode = DeclaredNodeType<Fwd::BitCrushPostProcessNodeType, PostFxTypeOf>;

using FwdDilatePostProcessNode = DeclaredNodeType<Fwd::DilatePostProcessNodeType, PostFxTypeOf>;
using FwdErodePostProcessNode = DeclaredNodeType<Fwd::ErodePostProcessNodeType, PostFxTypeOf>;

using FwdMedianFilterPostProcessNode = DeclaredNodeType<Fwd::MedianFilterPostProcessNodeType, PostFxTypeOf>;

using FwdCropPostProcessNode = DeclaredNodeType<Fwd::CropPostProcessNodeType, PostFxTypeOf>;

// "Depth Scale" and the three inversion switches, packed into the run-time
// node's flag word (bit 0 X, bit 1 Y, bit 2 Z).
// A document-side class for values it keeps itself, an apply step of its own.
class FwdGenerateNormalMapPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdGenerateNormalMapPostProcessNode();
    ~FwdGenerateNormalMapPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::GenerateNormalMapPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::GenerateNormalMapPostProcessNode m_node;
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;
    int32_t m_invertZ = 0;
};

} // namespace Tessarine::FwdFX
