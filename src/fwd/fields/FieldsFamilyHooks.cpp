// The fields' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::Fwd::FamilyHooks {

bool FieldImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(ImageNodeInput::kFieldPrime)) return false;
    const auto* field = static_cast<const FieldNode*>(node);
    yielded = field->m_outputTarget2D ? field->m_outputTarget2D->GetTexture() : nullptr;
    return true;
}

bool ApplyFieldPostAffector(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget*& image,
                            D3D11::RenderTarget*& scratch)
{
    if (!node->IsKindOf(FieldAffectorNode::kPrime)) return false;
    // One that replaces the image gives the old one back itself, as in a
    // field.
    auto* affector = static_cast<FieldAffectorNode*>(node);
    if (affector->IsPostAffector()) affector->Apply2D(context, &image, &scratch, 0);
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
