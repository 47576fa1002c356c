#pragma once
// The run-time base of the nodes that draw a field: every update the field
// node hands each renderer below it (enabled or not) its finished resources.
// During the call the context's world is (field node world)^-1 x (field
// transform), the identity when the field follows its own transform. The
// last argument is 1 when a level-set root calls.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;

class FieldBaseRenderNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 1511;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }

    // The output (colour) texture and the velocity texture; either may be null.
    virtual void SetField2D(RenderContext* context, RenderManager* manager, D3D11::Texture* colour,
                            D3D11::Texture* velocity, int32_t levelSet) = 0;
    virtual void SetField3D(RenderContext* context, RenderManager* manager, D3D11::VolumeTexture* colour,
                            D3D11::VolumeTexture* velocity, int32_t levelSet) = 0;
};

} // namespace Tessarine::Fwd
