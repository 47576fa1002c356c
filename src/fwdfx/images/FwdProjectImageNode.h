#pragma once
// "Project Image": the node type of the run-time projected image. It owns
// one Fwd::ProjectImageNode, registers the picture, tint, blend, flip, UV
// and wrap properties, binds the animatable ones to the run-time envelopes
// of the same names, copies the switches, and copies the tint every frame.
// The "Image" resource gives an image's 2D texture or a screen's capture.
// Declared by its catalogue row and rows (NodeTypeOf); its own steps are
// the picture, tint and shader handed to the run-time node.

#include "fwd/images/ProjectImageNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ProjectImageValues {
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdProjectImageNode
    : public NodeTypeOf<FwdProjectImageNode, FwdBaseNode, Fwd::ProjectImageNode, ProjectImageValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::ProjectImageNode, ProjectImageValues>;
    static constexpr const char* kClassId = "A2CBAD08-A0C6-4693-84C4-0F9FC15815F3";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static const Row kRows[];

    FwdProjectImageNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;

    Fwd::ProjectImageNode& GetProjector() { return m_node; }

private:
    void ResolvePicture(Fwd::ProjectImageNode& node) const;
};

} // namespace Tessarine::FwdFX
