#pragma once
// "CSG Raytracer": subtracts the linked cut objects from the rest of the
// scene. A ray passes through the inside of a cut object and stops on the
// cut's inner wall; reflections are followed for three bounces. Primary
// rays are cast on a grid of 4 pixels, refined where the traced corners
// hit different triangles (steps 4, then 2), and the pixels between traced
// ones are interpolated.

#include "fwd/raytrace/OctreeScreenRaytracer.h"

namespace Tessarine::Fwd {

class CSGRaytracer : public OctreeScreenRaytracer {
public:
    static constexpr uint32_t kPrime = 2011;
    static constexpr uint32_t kTypeId = Scenegraph::BaseNode::kTypeId * kPrime;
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
    static constexpr uint32_t kTypeId = Scenegraph::BaseNode::kTypeId * kPrime;
    static constexpr const char* kEffectName = "TransparencyRaytracer.fx";

    TransparencyRaytracer();
    uint32_t GetTypeId() const override { return kTypeId; }
    void ExecuteJob(RenderContext* context, RenderManager* manager) override;
};

} // namespace Tessarine::Fwd
