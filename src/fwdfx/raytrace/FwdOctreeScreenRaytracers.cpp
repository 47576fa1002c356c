#include "fwdfx/raytrace/FwdOctreeScreenRaytracers.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOctreeScreenRaytracersAttributes = "Attributes";

} // namespace

template <class RuntimeRaytracer> FwdOctreeScreenRaytracer<RuntimeRaytracer>::FwdOctreeScreenRaytracer(const char* name) : FwdBaseModifier(name)
{
    BindSceneNode(&m_node);
    using T = FwdOctreeScreenRaytracer<RuntimeRaytracer>;
    using Row = FXBase::PropertyRow<RuntimeRaytracer, T>;
    static const Row kRows[] = {
            Row{kOctreeScreenRaytracersAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kOctreeScreenRaytracersAttributes, "Octree Shader", "0"}.Keeps(&T::m_octreeShaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

template class FwdOctreeScreenRaytracer<Fwd::CSGRaytracer>;
template class FwdOctreeScreenRaytracer<Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
