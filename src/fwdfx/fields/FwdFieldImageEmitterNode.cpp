/*
 * Declares the field image emitter's properties and passes them to a run-time emitter. Three rows
 * copy straight into run-time members; the image and the shader stay here as resource pointers.
 * ApplyProperties resolves those two after the base step.
 */
#include "fwdfx/fields/FwdFieldImageEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using ImageRequest = FXBase::PropertyRequest;

constexpr const char* kImageAttributes = "Attributes";
// Ends with null because Accepts gets no length.
constexpr const char* kImageImageTypes[] = {kPostEffectImageResourceType, nullptr};
using ImageEmitterRow = FXBase::PropertyRow<Fwd::FieldImageEmitterNode, FwdFieldImageEmitterNode>;

} // namespace

const char* const FwdFieldImageEmitterNode::kClassId = "252101AD-51E0-4370-BF0A-58068C17AC72";

FwdFieldImageEmitterNode::FwdFieldImageEmitterNode() : FwdBaseNode("Image Emitter")
{
    BindSceneNode(&m_node);
    SetName("Image Emitter");
    m_node.SetName("Image Emitter");
    using N = Fwd::FieldImageEmitterNode;
    using T = FwdFieldImageEmitterNode;
    // One table serves all instances, as its rows refer to members by member pointer. The resource
    // rows default to "0" and are kept, because the run-time node wants a texture and a shader
    // rather than the resources themselves.
    static const ImageEmitterRow kRows[] = {
            ImageEmitterRow{kImageAttributes, "Colour Image", "0"}.Keeps(&T::m_colourImage).Accepts(kImageImageTypes),
            ImageEmitterRow::Of(kImageAttributes, Fwd::kFieldImageEmitterParameters, &N::m_amount),
            ImageEmitterRow{kImageAttributes, "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            ImageEmitterRow{kImageAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            ImageEmitterRow{kImageAttributes, "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(ImageRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Drops the binding before m_node is destroyed.
FwdFieldImageEmitterNode::~FwdFieldImageEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldImageEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldImageEmitterNode* emitter = &m_node;
    // A target of another kind leaves the emitter pointing at m_node, so the assignments below
    // have a valid destination either way.
    if (auto* given = dynamic_cast<Fwd::FieldImageEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    // Both resources are looked up again on each apply, so a changed selection takes effect at the
    // next one.
    emitter->m_fallbackTexture = PostEffectImageTexture(m_colourImage);
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
