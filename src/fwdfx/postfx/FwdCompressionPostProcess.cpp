/*
 * Sets up the document side of a compression post-process whose run-time node comes from outside.
 * The constructor adds the property rows before any node exists, Attach supplies and binds the
 * node, and ApplyProperties then writes the rows and the shader to it or to the given target.
 */
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

#include "fwd/postfx/BasePostProcessNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kCompressionAttributes = "Attributes";

} // namespace

FwdCompressionPostProcess::FwdCompressionPostProcess(const char* displayName)
    : FwdBaseModifier(displayName), m_typeName(displayName)
{
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    using N = Fwd::BasePostProcessNode;
    using T = FwdCompressionPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kCompressionAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row::Of(kCompressionAttributes, Fwd::kBasePostProcessParameters, &N::m_active),
    };
    // The row set is kept by address and used again in ApplyProperties, so it has to outlive this
    // object's last apply.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    SetName(displayName);
}

FwdCompressionPostProcess::~FwdCompressionPostProcess() = default;

void FwdCompressionPostProcess::Attach(Fwd::BasePostProcessNode& node)
{
    m_node = &node;
    BindSceneNode(&node);
}

void FwdCompressionPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Only what every post-process node has is written, so any such node
    // may receive it.
    if (!m_node) return;
    // The null check has to come first, because the attached node is dereferenced here even when a
    // target is given.
    Fwd::BasePostProcessNode& node = FXBase::ApplyTargetOf<Fwd::BasePostProcessNode>(target, *m_node);
    m_rows->ApplyTo(*this, node);
    // The "Shader" row fills a member of this class, not of the run-time node, so the effect is
    // handed over separately.
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
