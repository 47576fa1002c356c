#include "fwdfx/geometry/FwdVoxelGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoxelAttributes = "Attributes";
constexpr FXBase::PropertyChoice kSizes[] = {{64, "64"}, {128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}};
using VoxelRow = FXBase::PropertyRow<Fwd::VoxelGeometryNode, FwdVoxelGeometryNode>;

} // namespace

FwdVoxelGeometryNode::FwdVoxelGeometryNode() : FwdBaseNode("Voxel Geometry")
{
    BindSceneNode(&m_node);
    using N = Fwd::VoxelGeometryNode;
    // The run-time node refuses (and logs) grids it cannot make.
    static const VoxelRow kRows[] = {
            VoxelRow{kVoxelAttributes, "Shader", "0"}.Keeps(&FwdVoxelGeometryNode::m_shader).Accepts(kShaderResourceTypes),
            VoxelRow{kVoxelAttributes, "Grid Width", "128"}.Copies(&N::m_gridSize).NumberedChoices(kSizes),
            VoxelRow{kVoxelAttributes, "Grid Height", "128"}.Kind(FXBase::kRowInt).NumberedChoices(kSizes),
            VoxelRow{kVoxelAttributes, "Grid Depth", "128"}.Copies(&N::m_gridDepth).NumberedChoices(kSizes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdVoxelGeometryNode::~FwdVoxelGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::VoxelGeometryNode>(target, m_node).m_shader = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
