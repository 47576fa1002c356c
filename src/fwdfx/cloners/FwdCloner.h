#pragma once
// "Cloner": clones of its children as an iterative chain, a 3D grid or a
// ring (Fwd::ClonerNode). Its properties are pushed into the embedded
// run-time cloner; the grid properties show in grid mode only, the radial
// ones in radial mode only.

#include "fwd/cloners/ClonerNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdCloner : public FwdClonerBaseNode {
public:
    FwdCloner();
    ~FwdCloner() override;

    // The base's, then the integers, the "Shader" effect and the envelopes
    // into the given run-time node when it is a cloner, else into the
    // embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Visibility by mode, then the base's answers.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Cloner"; }
    Fwd::ClonerNode& GetClonerNode() { return m_node; }

private:
    Fwd::ClonerNode m_node;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
