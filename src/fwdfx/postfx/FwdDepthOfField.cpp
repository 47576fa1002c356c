/*
 * Connects the depth-of-field properties to an embedded run-time node. The constructor binds the
 * node and adds rows that mostly address its members directly. The shader and the sample shape
 * image are kept here as resources, and ApplyProperties turns them into an effect and a texture
 * for the node being applied.
 */
#include "fwdfx/postfx/FwdDepthOfField.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDepthOfFieldAttributes = "Attributes";
constexpr const char* kSampleShapeImageTypes[] = {kPostEffectImageResourceType, nullptr};
// The number is what reaches the run-time node: choosing "Hexagon" stores 1 in m_sampleShape.
constexpr FXBase::PropertyChoice kSampleShapes[] = {{0, "Circle"}, {1, "Hexagon"}, {2, "Image"}};

} // namespace

FwdDepthOfField::FwdDepthOfField() : FwdBaseModifier("Depth of Field")
{
    BindSceneNode(&m_node);
    using N = Fwd::DepthOfField;
    using T = FwdDepthOfField;
    using Row = FXBase::PropertyRow<N, T>;
    // Rows with Keeps point to members of this class, the others to members of the run-time node.
    // A new Keeps row therefore also needs a line in ApplyProperties.
    static const Row kRows[] = {
            Row{kDepthOfFieldAttributes, "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row::Of(kDepthOfFieldAttributes, Fwd::kDepthOfFieldParameters, &N::m_maxBlurSize),
            Row::Of(kDepthOfFieldAttributes, Fwd::kDepthOfFieldParameters, &N::m_samplingQuality).Default("1.0"),
            Row{kDepthOfFieldAttributes, "Sample Shape", "0"}.Copies(&N::m_sampleShape).NumberedChoices(kSampleShapes),
            Row::Of(kDepthOfFieldAttributes, Fwd::kDepthOfFieldParameters, &N::m_sampleShapeRotation),
            Row{kDepthOfFieldAttributes, "Sample Shape Image", "0"}
                    .Keeps(&T::m_sampleShapeImage)
                    .Accepts(kSampleShapeImageTypes),
            Row{kDepthOfFieldAttributes, "Apply To Opaque Objects Only", "1"}
                    .Copies(&N::m_solidGeometryOnly)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kDepthOfFieldAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Depth of Field");
}

// Unbinds while m_node is still alive; it is destroyed before the base class.
FwdDepthOfField::~FwdDepthOfField() { BindSceneNode(nullptr); }

void FwdDepthOfField::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::DepthOfField& node = FXBase::ApplyTargetOf<Fwd::DepthOfField>(target, m_node);
    // Written through the chosen node, which need not be the embedded one.
    node.m_sampleShapeTexture = PostEffectImageTexture(m_sampleShapeImage);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
