// The fields' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "d3d11/RenderTarget.h"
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

} // namespace Tessarine::Fwd::FamilyHooks
