#pragma once
// The node that owns a tiled volumetric lighting renderer: which of the
// frame's lights its smoke takes.

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class VolumetricLightFilter {
public:
    virtual ~VolumetricLightFilter() = default;
    virtual bool AffectsLight(const Scenegraph::BaseNode* lightNode) = 0;
};

} // namespace Tessarine::Fwd
