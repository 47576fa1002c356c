/*
 * Applies the declared rows first, then resolves the kept image resource to a device texture and
 * hands that to the run-time select node.
 */
#include "fwdfx/shading/FwdMultiMaterialSelectNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdMultiMaterialSelectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MultiMaterialSelectNode* node = &FXBase::ApplyTargetOf<Fwd::MultiMaterialSelectNode>(target, m_node);
    // Only a two-dimensional texture can be sampled as the selection.
    const auto* image = dynamic_cast<FXBase::Image*>(m_selectImage);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    // Null is passed on as well, when there is no image, no texture yet or another dimension kind,
    // so the call is made on every apply.
    node->SetSelectImage(texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D
                             ? dynamic_cast<D3D11::Texture*>(texture)
                             : nullptr);
}

} // namespace Tessarine::FwdFX
