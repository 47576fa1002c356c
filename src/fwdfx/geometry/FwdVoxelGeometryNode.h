#pragma once
// "Voxel Geometry": the document side of the voxel geometry node. "Shader"
// gives the run-time node its effect, "Grid Width" its horizontal grid size
// (width and height alike) and "Grid Depth" its depth; "Grid Height" is
// kept but reaches nothing, since the run-time grid has one horizontal size.

#include "fwd/geometry/VoxelGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoxelGeometryNode : public FwdBaseNode {
public:
    FwdVoxelGeometryNode();
    ~FwdVoxelGeometryNode() override;

    const char* GetTypeName() const override { return "Voxel Geometry"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::VoxelGeometryNode& GetVoxelGeometryNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::VoxelGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
