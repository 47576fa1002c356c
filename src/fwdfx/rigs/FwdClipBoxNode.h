#pragma once
// "Clip Box": a transformable box that cuts geometry; the node type
// supplies nothing but the box's transform.

#include "fwd/rigs/ClipBoxNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdClipBoxNode : public FwdBaseNode {
public:
    FwdClipBoxNode();
    ~FwdClipBoxNode() override;

    const char* GetTypeName() const override { return "Clip Box"; }

    Fwd::ClipBoxNode& GetBoxNode() { return m_node; }

private:
    Fwd::ClipBoxNode m_node;
};

} // namespace Tessarine::FwdFX
