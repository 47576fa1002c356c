#pragma once
// The renderer's light: the object loader makes it for the lights of an
// imported scene. The lights install the factory (beside their light
// class); without it there is no light to make.

#include "fwd/familybase/InstalledInterface.h"

namespace Tessarine::Scenegraph {
class LightNode;
}

namespace Tessarine::Fwd {

class LightFactory : public InstalledInterface<LightFactory> {
public:
    virtual ~LightFactory() = default;
    // A new light, owned by the caller.
    virtual Scenegraph::LightNode* CreateLightNode() = 0;
};

} // namespace Tessarine::Fwd
