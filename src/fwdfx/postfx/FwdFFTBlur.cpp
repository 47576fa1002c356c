/*
 * Publishes the blur's settings and resolves the chosen shape image to a texture the run-time node
 * can use. The halving count and the envelopes go through the row table, whereas the shader and
 * shape resources are kept on this object and handed over in ApplyProperties.
 */
#include "fwdfx/postfx/FwdFFTBlur.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFFTBlurAttributes = "Attributes";
constexpr const char* kImageResourceTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};

// An image resource's 2D texture; null for anything else.
D3D11::Texture* ShapeTextureOf(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    // Checked before the cast so that cube or volume textures are refused; a missing resource,
    // another resource type or an image with no texture yet also ends here as null.
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdFFTBlur::FwdFFTBlur() : FwdBasePostProcessNode("FFT Blur / Glow", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(kAdditive, "FwdFFTBlur");
    using N = Fwd::FFTBlurPostProcess;
    using Row = FXBase::PropertyRow<N, FwdFFTBlur>;
    static const Row kRows[] = {
            Row{kFFTBlurAttributes, "Shader", "0"}.Keeps(&FwdFFTBlur::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kFFTBlurAttributes, "Blur Shape Texture", "0"}
                    .Keeps(&FwdFFTBlur::m_shapeResource)
                    .Accepts(kImageResourceTypes),
            Row{kFFTBlurAttributes, "Downsample Iterations", "2"}.Copies(&N::m_downsampleCount),
            Row::Of(kFFTBlurAttributes, Fwd::kFFTBlurPostProcessParameters, &N::m_blurSize),
            Row::Of(kFFTBlurAttributes, Fwd::kFFTBlurPostProcessParameters, &N::m_threshold),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFFTBlur::~FwdFFTBlur()
{
    // Must come before m_node is destroyed, which happens ahead of the base destructor.
    BindSceneNode(nullptr);
}

void FwdFFTBlur::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FFTBlurPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // Set on every apply, even when null, so clearing the property also removes a shape set
    // earlier.
    node.SetShapeTexture(ShapeTextureOf(m_shapeResource));
}

} // namespace Tessarine::FwdFX
