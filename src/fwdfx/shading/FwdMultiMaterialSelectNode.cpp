#include "fwdfx/shading/FwdMultiMaterialSelectNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdMultiMaterialSelectNode::kClassId = "B0C27082-241A-43D3-BED1-56CA9077F3AB";

FwdMultiMaterialSelectNode::FwdMultiMaterialSelectNode() : FwdBaseModifier("Multi Material")
{
    BindSceneNode(&m_node);
    using N = Fwd::MultiMaterialSelectNode;
    using T = FwdMultiMaterialSelectNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static const Row kRows[] = {
            Row{"Attributes", "Select Image", "0"}.Keeps(&T::m_selectImage).Accepts(kImageTypes),
            Row::Of("Attributes", Fwd::kMultiMaterialSelectNodeParameters, &N::m_selectThreshold),
            Row::Of("Attributes", Fwd::kMultiMaterialSelectNodeParameters, &N::m_blendSharpness).Default("0.5"),
            Row::Of("Falloff", Fwd::kMultiMaterialSelectNodeParameters, &N::m_falloffPower),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0x808080);
    SetName("Multi Material");
}

FwdMultiMaterialSelectNode::~FwdMultiMaterialSelectNode()
{
    BindSceneNode(nullptr);
}

void FwdMultiMaterialSelectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MultiMaterialSelectNode* node = &FXBase::ApplyTargetOf<Fwd::MultiMaterialSelectNode>(target, m_node);
    // Only a two-dimensional texture can be sampled as the selection.
    const auto* image = dynamic_cast<FXBase::Image*>(m_selectImage);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    node->SetSelectImage(texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D
                             ? dynamic_cast<D3D11::Texture*>(texture)
                             : nullptr);
}

} // namespace Tessarine::FwdFX
