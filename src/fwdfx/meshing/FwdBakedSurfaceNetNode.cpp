#include "fwdfx/meshing/FwdBakedSurfaceNetNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kBakedMeshingAttributes = "Attributes";
constexpr int32_t kBakedMeshingOwnColour = 0x969696;

} // namespace

FwdBakedSurfaceNetNode::FwdBakedSurfaceNetNode()
{
    SetColour(kBakedMeshingOwnColour);
    using T = FwdBakedSurfaceNetNode;
    using Row = FXBase::PropertyRow<Fwd::BakedSurfaceNetNode, T>;
    static const char* const kAnimationTypes[] = {FXBase::BakedMeshingAnimation::kKind.m_typeId, nullptr};
    static const Row kRows[] = {
            Row{kBakedMeshingAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kBakedMeshingAttributes, "Meshing Animation", "0"}.Keeps(&T::m_animation).Accepts(kAnimationTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdBakedSurfaceNetNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BakedSurfaceNetNode& node = ApplyTarget(target);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    const auto* animation = dynamic_cast<const FXBase::BakedMeshingAnimation*>(m_animation);
    node.SetBakedSurfaceNet(animation ? animation->GetData() : nullptr);
}

} // namespace Tessarine::FwdFX
