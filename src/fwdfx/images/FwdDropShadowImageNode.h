#pragma once
// "Drop Shadow Image": the node type of the run-time drop shadow image. It
// owns one Fwd::DropShadowImageNode, registers the picture, colour, UV,
// video-timing and texture-animation properties, binds the animatable
// ones to the run-time envelopes of the same names and copies the rest.
// The casting light is linked to the run-time "Light Node" input in the
// node graph; no property holds it. Declared by its catalogue row and rows
// (NodeTypeOf); its own steps are the picture, colour and shader handed to
// the run-time node.

#include "fwd/images/DropShadowImageNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/images/PictureRows.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct DropShadowValues {
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdDropShadowImageNode
    : public NodeTypeOf<FwdDropShadowImageNode, FwdBaseNode, Fwd::DropShadowImageNode, DropShadowValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::DropShadowImageNode, DropShadowValues>;
    static constexpr const char* kClassId = "25BA9696-C756-4c04-B879-5BE00B6A7980";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static const Row kRows[];
    static constexpr const auto& kMoreRows = kPictureTimingRows<Fwd::DropShadowImageNode, DropShadowValues>;

    FwdDropShadowImageNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;

    Fwd::DropShadowImageNode& GetDropShadow() { return m_node; }

private:
    void ResolvePicture(Fwd::DropShadowImageNode& node) const;
};

} // namespace Tessarine::FwdFX
