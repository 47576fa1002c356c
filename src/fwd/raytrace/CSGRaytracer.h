#pragma once
// "CSG Raytracer": subtracts the linked cut objects from the rest of the
// scene. A ray passes through the inside of a cut object and stops on the
// cut's inner wall; reflections are followed for three bounces. Primary
// rays are cast on a grid of 4 pixels, refined where the traced corners
// hit different triangles (steps 4, then 2), and the pixels between traced
// ones are interpolated.

#include "fwd/raytrace/OctreeScreenRaytracer.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class CSGRaytracer : public OctreeScreenRaytracer {
public:
    static constexpr uint32_t kPrime = 2011;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "CSGRaytracer.fx";
    static constexpr uint32_t kRaySubdivisionSize = 4;
    static constexpr uint32_t kBounces = 3;

    CSGRaytracer();
    uint32_t GetTypeId() const override { return kTypeId; }
    void ExecuteJob(RenderContext* context, RenderManager* manager) override;
};

// "Transparency Raytracer": each pixel's ray composites up to 12
// semi-transparent surfaces front to back in one pass.
class TransparencyRaytracer : public OctreeScreenRaytracer {
public:
    static constexpr uint32_t kPrime = 3011;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "TransparencyRaytracer.fx";

    TransparencyRaytracer();
    uint32_t GetTypeId() const override { return kTypeId; }
    void ExecuteJob(RenderContext* context, RenderManager* manager) override;
};

// The two node types: their rows ("Shader", "Octree Shader") are the
// family layer's.
struct CSGRaytracerType : Scenegraph::NodeTypeDeclaration<CSGRaytracer> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D333C6B2-7F70-441A-9106-CE372C26F781",
                                                            "CSG Raytracer",
                                                            "CSG Raytracer Node",
                                                            "Test",
                                                            0x808080,
                                                            "FwdCSGRaytracer"};
};

struct TransparencyRaytracerType : Scenegraph::NodeTypeDeclaration<TransparencyRaytracer> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"1439DC8D-E563-484D-A9F3-B7F061A74DDC",
                                                            "Transparency Raytracer",
                                                            "Transparency Raytracer Node",
                                                            "Test",
                                                            0x808080,
                                                            "FwdTransparencyRaytracer"};
};

} // namespace Tessarine::Fwd
