#pragma once
// "Image Effector": colours clones from the image of the node linked to the
// run-time effector's "Image Node" (mapped through the node linked to
// "Mapping") and moves, turns and scales them by its brightness.
// "Colour Blend Amount" says how much of the image's colour they take.

#include "fwd/cloners/ImageMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdImageMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdImageMoEffectorNode();
    ~FwdImageMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Image Effector"; }
    Fwd::ImageMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::ImageMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
