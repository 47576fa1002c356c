#pragma once
// "CSG Raytracer" and "Transparency Raytracer": the document side of the
// two screen raytracers. Each has an effect ("Shader") and an override of
// its octree's effect ("Octree Shader"), both shader resources.

#include "fwd/raytrace/CSGRaytracer.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What both node types do, over the run-time node they embed.
template <class RuntimeRaytracer> class FwdOctreeScreenRaytracer : public FwdBaseModifier {
public:
    explicit FwdOctreeScreenRaytracer(const char* name);
    ~FwdOctreeScreenRaytracer() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    RuntimeRaytracer& GetRaytracer() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_octreeShaderResource = nullptr;
    RuntimeRaytracer m_node;
};

class FwdCSGRaytracer : public FwdOctreeScreenRaytracer<Fwd::CSGRaytracer> {
public:
    FwdCSGRaytracer() : FwdOctreeScreenRaytracer("CSG Raytracer") {}
    const char* GetTypeName() const override { return "CSG Raytracer"; }
};

class FwdTransparencyRaytracer : public FwdOctreeScreenRaytracer<Fwd::TransparencyRaytracer> {
public:
    FwdTransparencyRaytracer() : FwdOctreeScreenRaytracer("Transparency Raytracer") {}
    const char* GetTypeName() const override { return "Transparency Raytracer"; }
};

extern template class FwdOctreeScreenRaytracer<Fwd::CSGRaytracer>;
extern template class FwdOctreeScreenRaytracer<Fwd::TransparencyRaytracer>;

} // namespace Tessarine::FwdFX
