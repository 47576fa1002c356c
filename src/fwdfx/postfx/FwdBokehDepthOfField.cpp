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

constexpr const char* kAttributes = "Attributes";
constexpr const char* kBokehTextureTypes[] = {kPostEffectImageResourceType, nullptr};

} // namespace

FwdBokehDepthOfField::FwdBokehDepthOfField() : FwdBaseModifier("Bokeh DOF")
{
    BindSceneNode(&m_node);
    using N = Fwd::BokehDepthOfFieldPostProcess;
    using T = FwdBokehDepthOfField;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Bokeh Texture", "0"}.Keeps(&T::m_bokehTexture).Accepts(kBokehTextureTypes),
            Row{kAttributes, "Blur Size", "20.0"}.Drives(&N::m_blurSize),
            Row{kAttributes, "Difference Threshold", "0.05"}.Drives(&N::m_differenceThreshold),
            Row{kAttributes, "Luminance Threshold", "2.0"}.Drives(&N::m_luminanceThreshold),
            Row{kAttributes, "Max Sprite Luminance", "10.0"}.Drives(&N::m_maxSpriteLuminance),
            Row{kAttributes, "Apply To Opaque Objects Only", "1"}
                    .Kind(FXBase::kRowInt)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{kAttributes, "Apply To Particles Only", "0"}
                    .Copies(&N::m_particlesOnly)
                    .Widget(Request::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Bokeh DOF");
}

FwdBokehDepthOfField::~FwdBokehDepthOfField() { BindSceneNode(nullptr); }

void FwdBokehDepthOfField::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::BokehDepthOfFieldPostProcess& node = FXBase::ApplyTargetOf<Fwd::BokehDepthOfFieldPostProcess>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_bokehTexture = PostEffectImageTexture(m_bokehTexture);
    node.m_solidGeometryOnly = false;
}

} // namespace Tessarine::FwdFX
