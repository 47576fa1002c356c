/*
 * Offers the sprite depth blur as document properties and passes them on to a run-time node. The
 * constructor binds the embedded node and then adds the rows. The rows only keep the shader and
 * the sprite image as picked resources, so ApplyProperties turns those into what the run-time node
 * takes.
 */
#include "fwdfx/postfx/FwdBokehDepthOfField.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kBokehDepthOfFieldAttributes = "Attributes";
constexpr const char* kBokehTextureTypes[] = {kPostEffectImageResourceType, nullptr};

} // namespace

FwdBokehDepthOfField::FwdBokehDepthOfField() : FwdBaseModifier("Bokeh DOF")
{
    BindSceneNode(&m_node);
    using N = Fwd::BokehDepthOfFieldPostProcess;
    using T = FwdBokehDepthOfField;
    using Row = FXBase::PropertyRow<N, T>;
    // Keeps stores the value in this object, while Of and Copies name members of the run-time
    // node. A row that keeps its value therefore also needs a line in ApplyProperties to reach the
    // node.
    static const Row kRows[] = {
            Row{kBokehDepthOfFieldAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kBokehDepthOfFieldAttributes, "Bokeh Texture", "0"}
                    .Keeps(&T::m_bokehTexture)
                    .Accepts(kBokehTextureTypes),
            Row::Of(kBokehDepthOfFieldAttributes, Fwd::kBokehDepthOfFieldPostProcessParameters, &N::m_blurSize)
                    .Default("20.0"),
            Row::Of(kBokehDepthOfFieldAttributes, Fwd::kBokehDepthOfFieldPostProcessParameters,
                    &N::m_differenceThreshold)
                    .Default("0.05"),
            Row::Of(kBokehDepthOfFieldAttributes, Fwd::kBokehDepthOfFieldPostProcessParameters,
                    &N::m_luminanceThreshold)
                    .Default("2.0"),
            Row::Of(kBokehDepthOfFieldAttributes, Fwd::kBokehDepthOfFieldPostProcessParameters,
                    &N::m_maxSpriteLuminance)
                    .Default("10.0"),
            Row{kBokehDepthOfFieldAttributes, "Apply To Opaque Objects Only", "1"}
                    .Kind(FXBase::kRowInt)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{kBokehDepthOfFieldAttributes, "Apply To Particles Only", "0"}
                    .Copies(&N::m_particlesOnly)
                    .Widget(Request::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Bokeh DOF");
}

// The base outlives m_node during destruction, so it must let go of the address before the member
// is destroyed.
FwdBokehDepthOfField::~FwdBokehDepthOfField() { BindSceneNode(nullptr); }

void FwdBokehDepthOfField::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Write through this reference and not through m_node, as the target can be a node other than
    // the embedded one.
    Fwd::BokehDepthOfFieldPostProcess& node = FXBase::ApplyTargetOf<Fwd::BokehDepthOfFieldPostProcess>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_bokehTexture = PostEffectImageTexture(m_bokehTexture);
    // Set on each apply, so a target that arrives with the flag on is put back to the whole frame.
    node.m_solidGeometryOnly = false;
}

} // namespace Tessarine::FwdFX
