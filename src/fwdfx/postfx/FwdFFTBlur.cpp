#include "fwdfx/postfx/FwdFFTBlur.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

// An image resource's 2D texture; null for anything else.
D3D11::Texture* ShapeTextureOf(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdFFTBlur::FwdFFTBlur() : FwdBasePostProcessNode("FFT Blur / Glow", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(kAdditive, "FwdFFTBlur");
    AddShaderProperty();
    AddResourceProperty(kAttributes, "Blur Shape Texture", "0", &m_shapeResource);
    AddIntProperty(kAttributes, "Downsample Iterations", "2", &m_downsampleIterations);
    AddFloatProperty(kAttributes, "Blur Size", "1.0", &m_blurSize);
    AddFloatProperty(kAttributes, "Threshold", "0.0", &m_threshold);
}

FwdFFTBlur::~FwdFFTBlur()
{
    BindSceneNode(nullptr);
}

void FwdFFTBlur::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FFTBlurPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.SetShapeTexture(ShapeTextureOf(m_shapeResource));
    node.m_downsampleCount = m_downsampleIterations;
    BindEnvelope(kAttributes, "Blur Size", 0, &node.m_blurSize);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
}

bool FwdFFTBlur::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES && request.m_property &&
        request.m_property->GetName() == "Blur Shape Texture") {
        request.m_allowedResourceTypes = {kImageResourceType};
        return true;
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
