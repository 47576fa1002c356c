#pragma once
// "Voxel Cone Raytracer": the document side of the voxel cone tracer.
// "Shader" replaces the built-in effect; "Mode", "View Voxels", "Show Mip
// Level" and "Show Axis" go to the embedded run-time node; the nine
// brightness and cone values drive its envelopes. "Grid Resolution" (8 to
// 256, 256 by default) sizes the voxel volumes and the trees' first level,
// for machines whose GPU cannot voxelise at 256 every frame.

#include "fwd/raytrace/VoxelConeRaytraceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoxelConeRaytraceNode : public FwdBaseModifier {
public:
    FwdVoxelConeRaytraceNode();
    ~FwdVoxelConeRaytraceNode() override;

    const char* GetTypeName() const override { return "Voxel Cone Raytracer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::VoxelConeRaytraceNode& GetRaytraceNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    int32_t m_mode = 1;
    int32_t m_gridResolution = 256;
    // The cone values the tracer holds to ranges, for the warning.
    float m_coneRadius = 0.4f;
    float m_maxRayDistance = 1.0f;
    float m_rayStartOffset = 4.0f;
    Fwd::VoxelConeRaytraceNode m_node;
};

} // namespace Tessarine::FwdFX
