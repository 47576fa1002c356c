#pragma once
// "CSG Raytracer" and "Transparency Raytracer": the document side of the
// two screen raytracers, declared beside their run-time classes, their
// rows the layer's (OctreeScreenRaytracerTypeOf). Each has an effect ("Shader") and an override of its
// octree's effect ("Octree Shader"), both shader resources.

#include "fwd/raytrace/CSGRaytracer.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The two shaders the types hand over themselves.
struct OctreeScreenShaders {
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_octreeShaderResource = nullptr;
};

// What both node types do, over the run-time node they embed.
template <class Self, class RuntimeRaytracer>
class OctreeScreenRaytracerTypeOf : public NodeTypeOf<Self, FwdBaseModifier, RuntimeRaytracer, OctreeScreenShaders> {
public:
    using Row = FXBase::PropertyRow<RuntimeRaytracer, OctreeScreenShaders>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}
                    .Keeps(&OctreeScreenShaders::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
            Row{"Attributes", "Octree Shader", "0"}
                    .Keeps(&OctreeScreenShaders::m_octreeShaderResource)
                    .Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    RuntimeRaytracer& GetRaytracer() { return this->m_node; }
};

using FwdCSGRaytracer = DeclaredNodeType<Fwd::CSGRaytracerType, OctreeScreenRaytracerTypeOf>;
using FwdTransparencyRaytracer = DeclaredNodeType<Fwd::TransparencyRaytracerType, OctreeScreenRaytracerTypeOf>;

extern template class OctreeScreenRaytracerTypeOf<FwdCSGRaytracer, Fwd::CSGRaytracer>;
extern template class OctreeScreenRaytracerTypeOf<FwdTransparencyRaytracer, Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
