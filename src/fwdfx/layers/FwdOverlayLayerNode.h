#pragma once
// "Overlay Layer": the node's children are drawn as an overlay over the
// scene, in a layer and pass of their own, optionally after the depth
// buffer is cleared ("Clear Depth Buffer").

#include "fwd/layers/OverlayLayerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdOverlayLayerNode : public FwdBaseModifier {
public:
    FwdOverlayLayerNode();
    ~FwdOverlayLayerNode() override;

    const char* GetTypeName() const override { return "Overlay Layer"; }

    Fwd::OverlayLayerNode& GetOverlayNode() { return m_node; }

private:
    Fwd::OverlayLayerNode m_node;
};

} // namespace Tessarine::FwdFX
