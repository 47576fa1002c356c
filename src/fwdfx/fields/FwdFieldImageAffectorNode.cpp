/*
 * Declares the field image affector's properties and applies them. Amount, blend mode and the
 * bump-map switch go to the run-time node through their rows; the image and the shader are kept
 * here as resources and turned into a texture and a shader in ApplyProperties.
 */
#include "fwdfx/fields/FwdFieldImageAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kImageAffectorAttributes = "Attributes";
// The null entry ends the list, as no length is passed with it to Accepts.
constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
// The number, not the position, is the stored value: the row's default of "2" selects Additive.
// Renumbering an entry changes what saved values mean.
constexpr FXBase::PropertyChoice kImageAffectorBlendModes[] = {
        {0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};
using ImageAffectorRow = FXBase::PropertyRow<Fwd::FieldImageAffectorNode, FwdFieldImageAffectorNode>;

} // namespace

FwdFieldImageAffectorNode::FwdFieldImageAffectorNode() : FwdBaseNode("Field Image Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Image Affector");
    m_node.SetName("Field Image Affector");
    using N = Fwd::FieldImageAffectorNode;
    using T = FwdFieldImageAffectorNode;
    constexpr const char* g = kImageAffectorAttributes;
    // The Amount row takes its description from the shared parameter table but sets its own
    // default of 1.
    static const ImageAffectorRow kRows[] = {
            ImageAffectorRow{g, "Colour Image", "0"}.Keeps(&T::m_colourImage).Accepts(kImageTypes),
            ImageAffectorRow::Of(g, Fwd::kFieldImageAffectorParameters, &N::m_amount).Default("1"),
            ImageAffectorRow{g, "Blend Mode", "2"}.Copies(&N::m_blendMode).NumberedChoices(kImageAffectorBlendModes),
            ImageAffectorRow{g, "Use As Bump Map", "0"}
                    .Copies(&N::m_useAsBumpMap)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ImageAffectorRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFieldImageAffectorNode::~FwdFieldImageAffectorNode()
{
    // Unbinds while m_node still exists, since members are destroyed after this body.
    BindSceneNode(nullptr);
}

void FwdFieldImageAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The node chosen here, from the target or m_node, receives both resources below.
    Fwd::FieldImageAffectorNode& node = FXBase::ApplyTargetOf<Fwd::FieldImageAffectorNode>(target, m_node);
    node.m_defaultTexture = PostEffectImageTexture(m_colourImage);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
