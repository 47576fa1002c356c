#pragma once
// The engine's bone: the scene graph's skeleton bone as the "Bone" node
// type embeds it. The node type writes its rest pose, limits (radians),
// strength and weight map into the fields of the scene-graph bone.

#include "scenegraph/rigs/Bone.h"

namespace Tessarine::Fwd {

class Bone : public Scenegraph::Bone {
public:
    Bone() = default;
    ~Bone() override = default;
};

} // namespace Tessarine::Fwd
