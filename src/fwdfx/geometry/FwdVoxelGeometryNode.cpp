#include "fwdfx/geometry/FwdVoxelGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kVoxelGeometryGroup = "Attributes";

const std::vector<PropertyAnswer>& VoxelGeometryAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> sizes = {{64, "64"}, {128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Grid Width", R::WIDGET_DROPDOWN, sizes, {}},
        {"Grid Height", R::WIDGET_DROPDOWN, sizes, {}},
        {"Grid Depth", R::WIDGET_DROPDOWN, sizes, {}},
    };
    return answers;
}

} // namespace

FwdVoxelGeometryNode::FwdVoxelGeometryNode() : FwdBaseNode("Voxel Geometry")
{
    BindSceneNode(&m_node);
    const char* g = kVoxelGeometryGroup;
    AddResourceProperty(g, "Shader", "0", &m_shader);
    AddIntProperty(g, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(g, "Grid Height", "128", &m_gridHeight);
    AddIntProperty(g, "Grid Depth", "128", &m_gridDepth);
}

FwdVoxelGeometryNode::~FwdVoxelGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::VoxelGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_shader = ShaderResource::GetShaderOf(m_shader);
    // The run-time node refuses (and logs) grids it cannot make.
    node->m_gridSize = m_gridWidth;
    node->m_gridDepth = m_gridDepth;
}

bool FwdVoxelGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoxelGeometryAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
