#pragma once
// The root node of the headset user interface's scene: the panels' image
// planes and screens hang below it. It keeps a link to its interface while
// the interface is enabled; a disabled interface clears it.

#include "scenegraph/Node.h"

namespace Tessarine::Fwd {

class VRUserInterface;

class VRUINode : public Scenegraph::Node {
public:
    VRUINode() = default;
    ~VRUINode() override;

    VRUserInterface* m_interface = nullptr;
};

} // namespace Tessarine::Fwd
