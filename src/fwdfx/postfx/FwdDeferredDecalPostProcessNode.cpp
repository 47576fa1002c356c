#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::DeferredDecalNode;

const char* const kAttributes = "Attributes";
const char* const kDecalImageType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const FXBase::PropertyRow<N> kRows[] = {
        {kAttributes, "Brightness", "1.0", &N::m_brightness},
        {kAttributes, "Specular Amount", "1.0", &N::m_specularAmount},
        {kAttributes, "Diffuse Amount", "0", &N::m_diffuseAmount},
        {kAttributes, "Image Source Mapping", "0", nullptr, &N::m_imageMapping},
        {kAttributes, "Apply Mode", "0", nullptr, &N::m_applyMode},
        {kAttributes, "Sample Quality", "1.0", &N::m_sampleQuality},
};

// The drop-downs' entries carry their value texts, as the base tables'
// answers do (the rows' choices leave them empty).
const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Decal Image", 0, {}, {kDecalImageType}},
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Image Source Mapping", Request::WIDGET_DROPDOWN, {{0, "Dual Parabaloid"}, {1, "Spherical"}}, {}},
            {"Apply Mode", Request::WIDGET_DROPDOWN, {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}}, {}},
    };
    return answers;
}

} // namespace

FwdDeferredDecalPostProcessNode::FwdDeferredDecalPostProcessNode() : FwdBaseNode("Deferred Decal")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Decal Image", "0", &m_decalImage);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    SetName("Deferred Decal");
}

FwdDeferredDecalPostProcessNode::~FwdDeferredDecalPostProcessNode() { BindSceneNode(nullptr); }

void FwdDeferredDecalPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DeferredDecalNode& node = FXBase::ApplyTargetOf<Fwd::DeferredDecalNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    const auto* image = dynamic_cast<const Image*>(m_decalImage);
    node.SetDecalTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdDeferredDecalPostProcessNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return m_node.GetDecalTexture() && DrawThumbnailTexture(m_node.GetDecalTexture(), rect, kFill);
}

bool FwdDeferredDecalPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
