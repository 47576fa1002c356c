#include "fwdfx/meshing/FwdBakedSurfaceNetNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBakedMeshingAttributes = "Attributes";
constexpr int32_t kBakedMeshingOwnColour = 0x969696;

const std::vector<PropertyAnswer>& BakedMeshingAnswers()
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Meshing Animation", 0, {}, {FXBase::BakedMeshingAnimation::kKind.m_typeId}},
    };
    return kAnswers;
}

} // namespace

FwdBakedSurfaceNetNode::FwdBakedSurfaceNetNode()
{
    SetColour(kBakedMeshingOwnColour);
    AddResourceProperty(kBakedMeshingAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kBakedMeshingAttributes, "Meshing Animation", "0", &m_animation);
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

bool FwdBakedSurfaceNetNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, BakedMeshingAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
