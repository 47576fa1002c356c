/*
 * Exposes the reflection node's settings as document properties and passes the chosen shader to
 * the run-time side. The constructor binds the embedded node before it registers the rows that
 * refer to it. ApplyProperties runs the base step, then sets the shader resolved from the resource
 * that the "Shader" row keeps.
 */
#include "fwdfx/postfx/FwdScreenSpaceReflectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSsrAttributes = "Attributes";

} // namespace

FwdScreenSpaceReflectionNode::FwdScreenSpaceReflectionNode() : FwdBaseModifier("Screen Space Reflections")
{
    BindSceneNode(&m_node);
    using N = Fwd::ScreenSpaceReflectionNode;
    using T = FwdScreenSpaceReflectionNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kSsrAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row::Of(kSsrAttributes, Fwd::kScreenSpaceReflectionNodeParameters, &N::m_minimumViewAngle),
            Row::Of(kSsrAttributes, Fwd::kScreenSpaceReflectionNodeParameters, &N::m_stepSize).Default("3"),
            Row::Of(kSsrAttributes, Fwd::kScreenSpaceReflectionNodeParameters, &N::m_envmapBrightness).Default("1.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Screen Space Reflections");
}

FwdScreenSpaceReflectionNode::~FwdScreenSpaceReflectionNode()
{
    // The destructor body runs before m_node is destroyed, and the base part outlives both.
    // Unbinding here keeps the base from holding a pointer to a dead member.
    BindSceneNode(nullptr);
}

void FwdScreenSpaceReflectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ScreenSpaceReflectionNode>(target, m_node)
        .SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
