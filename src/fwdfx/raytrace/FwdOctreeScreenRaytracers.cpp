#include "fwdfx/raytrace/FwdOctreeScreenRaytracers.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& ScreenRaytracerAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Octree Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

template <class RuntimeRaytracer> FwdOctreeScreenRaytracer<RuntimeRaytracer>::FwdOctreeScreenRaytracer(const char* name) : FwdBaseModifier(name)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddResourceProperty(kAttributes, "Octree Shader", "0", &m_octreeShaderResource);
    SetName(name);
}

template <class RuntimeRaytracer> FwdOctreeScreenRaytracer<RuntimeRaytracer>::~FwdOctreeScreenRaytracer() { BindSceneNode(nullptr); }

template <class RuntimeRaytracer> void FwdOctreeScreenRaytracer<RuntimeRaytracer>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    RuntimeRaytracer& node = FXBase::ApplyTargetOf<RuntimeRaytracer>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.SetOctreeShader(ShaderResource::GetShaderOf(m_octreeShaderResource));
}

template <class RuntimeRaytracer> bool FwdOctreeScreenRaytracer<RuntimeRaytracer>::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ScreenRaytracerAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

template class FwdOctreeScreenRaytracer<Fwd::CSGRaytracer>;
template class FwdOctreeScreenRaytracer<Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
