#pragma once
// The renderer's point-cache node: the model layer's node under the
// renderer's own class. The object node it hangs below asks it for the
// frames to blend and deforms its points on the GPU.

#include "resource/MDDNode.h"

namespace Tessarine::Fwd {

class MDDNode : public TessarineResource::MDDNode {
public:
    MDDNode() = default;
    ~MDDNode() override = default;
};

} // namespace Tessarine::Fwd
