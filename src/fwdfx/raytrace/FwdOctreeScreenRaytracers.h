#pragma once
// "CSG Raytracer" and "Transparency Raytracer": the document side of the
// two screen raytracers, declared by their catalogue rows and rows
// (NodeTypeOf). Each has an effect ("Shader") and an override of its
// octree's effect ("Octree Shader"), both shader resources.

#include "fwd/raytrace/CSGRaytracer.h"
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

// A document-side class for values it keeps itself (its shaders), its layer's
// apply step.
class FwdCSGRaytracer : public OctreeScreenRaytracerTypeOf<FwdCSGRaytracer, Fwd::CSGRaytracer> {
public:
    static constexpr const char* kClassId = "D333C6B2-7F70-441A-9106-CE372C26F781";
};

// A document-side class for values it keeps itself (its shaders), its layer's
// apply step.
class FwdTransparencyRaytracer
    : public OctreeScreenRaytracerTypeOf<FwdTransparencyRaytracer, Fwd::TransparencyRaytracer> {
public:
    static constexpr const char* kClassId = "1439DC8D-E563-484D-A9F3-B7F061A74DDC";
};

extern template class OctreeScreenRaytracerTypeOf<FwdCSGRaytracer, Fwd::CSGRaytracer>;
extern template class OctreeScreenRaytracerTypeOf<FwdTransparencyRaytracer, Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
