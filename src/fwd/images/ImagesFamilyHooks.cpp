// The images' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/images/ImagePlaneNode.h"

namespace Tessarine::Fwd::FamilyHooks {

bool ImageSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(ImagePlaneNode::kTypeId) && !node->IsKindOf(Image2DNode::kTypeId)) return false;
    // The image of its own input, else its own texture.
    yielded = static_cast<ImagePlaneNode*>(node)->GetTexture();
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
