#pragma once
// "Stretch": the document side of the line smear. Its float properties
// drive the run-time envelopes of the same names; the profile image is a
// run-time input the document links.

#include "fwd/postfx/StretchPostProcessNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdStretchPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdStretchPostProcessNode();
    ~FwdStretchPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::StretchPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::StretchPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
