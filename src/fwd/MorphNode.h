#pragma once
// The run-time morph controller: below an object node it finds the morph
// targets of the layer the object shows and, every frame, hands the object
// the morphs to blend with their weights (the current values of its weight
// envelopes), in place of what it handed the frame before. The object's deformation pass adds each morph's offsets
// scaled by its weight; weights of 0.0001 or less leave a morph out.

#include "resource/MorphNode.h"

#include <utility>
#include <vector>

namespace Tessarine::Fwd {

class Morph;

class MorphNode : public TessarineResource::MorphNode {
public:
    static constexpr float kMinWeight = 0.0001f;

    MorphNode();
    ~MorphNode() override;

    // The Node's update, then the weights into the parent object node.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // True when a target's weight exceeds 0.00001 in size.
    bool IsMorphActive() const;

protected:
    TessarineResource::ObjectLayer* GetParentLayer(Scenegraph::BaseNode* parent) override;

private:
    // What this node handed its object last frame: taken back before the
    // new weights go in, so that several controllers below one object add up.
    std::vector<std::pair<Morph*, float>> m_handed;
};

} // namespace Tessarine::Fwd
