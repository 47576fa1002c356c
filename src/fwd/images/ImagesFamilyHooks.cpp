// The images' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/images/ImagePlaneNode.h"

namespace Tessarine::Fwd::FamilyHooks {

// The result tells whether the node is an image at all; yielded may still be null on true, and is
// left untouched on false.
bool ImageSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(ImagePlaneNode::kTypeId) && !node->IsKindOf(Image2DNode::kTypeId)) return false;
    // The image of its own input, else its own texture.
    yielded = static_cast<ImagePlaneNode*>(node)->GetTexture();
    return true;
}

bool PictureImage(Scenegraph::BaseNode* node, const RenderContext* context, D3D11::Texture*& yielded,
                  Core::Matrix44* transform)
{
    // The 2D image is tested first, so a node that answers to both types gets its screen transform
    // and not its world matrix. The transform is optional and is written only when there is a
    // texture.
    if (node->IsKindOf(Image2DNode::kTypeId)) {
        auto* image = static_cast<Image2DNode*>(node);
        yielded = image->GetTexture();
        if (yielded && transform) *transform = image->GetScreenTransform(context);
        return true;
    }
    if (!node->IsKindOf(ImagePlaneNode::kTypeId)) return false;
    yielded = static_cast<ImagePlaneNode*>(node)->GetTexture();
    if (yielded && transform) *transform = node->m_worldMatrix;
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
