// The shading family's answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"

namespace Tessarine::Fwd::FamilyHooks {

// The result tells whether the node is one of the two ramp kinds, not whether a texture exists; on
// false, yielded is left untouched. The node must not be null.
bool RampSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (node->IsKindOf(ColourRampNode::kPrime)) {
        auto* ramp = static_cast<ColourRampNode*>(node);
        // Naming the base class picks its Update whatever the node itself declares, and it runs
        // first so that the texture is fetched after the update.
        ramp->ColourRampTexture::Update();
        yielded = ramp->GetRampTexture();
        return true;
    }
    if (node->IsKindOf(ColourTextureRampNode::kPrime)) {
        yielded = static_cast<ColourTextureRampNode*>(node)->GetRampTexture();
        return true;
    }
    return false;
}

} // namespace Tessarine::Fwd::FamilyHooks
