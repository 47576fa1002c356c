#include "fwdfx/modifiers/FwdReplaceTextureNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kReplaceTextureGroup = "Attributes";

using TextureRow = FXBase::PropertyRow<Scenegraph::TextureResourceModifierNode, FwdReplaceTextureNode>;

} // namespace

FwdReplaceTextureNode::FwdReplaceTextureNode() : FwdBaseModifier("Replace Texture")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::TextureResourceModifierNode;
    static const char* const kImageTypes[] = {FXBase::Image::kTypeId, "EC3727C4-3318-4a9d-81E5-BE1D25BC4259", nullptr};
    static const TextureRow kRows[] = {
            TextureRow{kReplaceTextureGroup, "Image", "0"}.Keeps(&FwdReplaceTextureNode::m_image).Accepts(kImageTypes),
            TextureRow{kReplaceTextureGroup, "Blend", "1"}.Drives(&N::m_blend),
            TextureRow{kReplaceTextureGroup, "Brightness", "1"}.Drives(&N::m_brightness),
            TextureRow{kReplaceTextureGroup, "Contrast", "1"}.Drives(&N::m_contrast),
    };
    // Bound to the own node on every update.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    SetName("Replace Texture");
}

FwdReplaceTextureNode::~FwdReplaceTextureNode()
{
    BindSceneNode(nullptr);
}

void FwdReplaceTextureNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    auto* image = dynamic_cast<FXBase::Image*>(m_image);
    m_node.m_texture.m_pendingTexture = image ? static_cast<void*>(image->GetTexture()) : nullptr;
    m_rows->ApplyTo(*this, m_node);
}

} // namespace Tessarine::FwdFX
