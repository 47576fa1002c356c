#pragma once
// A node drawn from an object layer (the objects' ObjectNode): the layer it
// shows now, which the cloners and deformers read.

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::Fwd {

class ObjectLayerHolder {
public:
    virtual ~ObjectLayerHolder() = default;
    // The current layer; null without one.
    virtual TessarineResource::ObjectLayer* GetCurrentObjectLayer() const = 0;
};

} // namespace Tessarine::Fwd
