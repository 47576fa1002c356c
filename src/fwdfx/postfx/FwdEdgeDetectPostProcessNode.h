#pragma once
// "Edge Detect" (group "Post-FX::Image Processing"): edges by one of three
// detectors ("Mode": 0 "Simple", 1 "Sobel", 2 "Canny"), tinted by "Colour"
// and scaled; "Width" is the simple detector's pixel distance, "Pixel
// Width" the Sobel kernel (0 3 x 3, 1 5 x 5, 2 7 x 7). Its colour blend
// mode defaults to "Multiply"; a "Shader" may replace the built-in effect.

#include "fwd/postfx/EdgeDetectPostProcessingNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself.
class FwdEdgeDetectPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdEdgeDetectPostProcessNode();
    ~FwdEdgeDetectPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::EdgeDetectPostProcessingNode& GetPostProcess() { return m_node; }

private:
    Fwd::EdgeDetectPostProcessingNode m_node;
};

} // namespace Tessarine::FwdFX
