// The geometry's answers to the rooms below it (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/NodeTrailNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>

namespace Tessarine::Fwd::FamilyHooks {

// The id functions let callers compare node types without including the geometry's headers.
uint32_t Primitive3DNodeTypeId()
{
    return Primitive3DNode::kTypeId;
}

uint32_t TextGeometryNodeTypeId()
{
    return TextNode::kTypeId;
}

// Answers for two kinds of node. For other nodes it returns false and leaves bounds untouched. The
// node must not be null.
bool GeometryNodeBounds(const Scenegraph::BaseNode* node, float bounds[6])
{
    if (node->IsKindOf(Primitive3DNode::kTypeId)) {
        static_cast<const Primitive3DNode*>(node)->GetBounds(bounds);
        return true;
    }
    if (node->IsKindOf(TextNode::kTypeId)) {
        const float* text = static_cast<const TextNode*>(node)->GetBounds();
        std::copy(text, text + 6, bounds);
        return true;
    }
    return false;
}

bool NodeTrailPoints(Scenegraph::BaseNode* node, D3D11::StructuredBuffer*& points, uint32_t& count,
                     const Core::Matrix44*& world)
{
    // Both the type id and the dynamic cast must agree, otherwise the outputs stay unwritten.
    auto* trail = node->IsKindOf(NodeTrailNode::kTypeId) ? dynamic_cast<NodeTrailNode*>(node) : nullptr;
    if (!trail) return false;
    points = trail->GetPointBuffer();
    // A negative count becomes 0 first; converted directly, -1 would turn into 4294967295.
    count = uint32_t(std::max(trail->GetPointCount(), 0));
    // Points into the node, so it is valid only while the node lives.
    world = &trail->m_worldMatrix;
    return true;
}

uint32_t KinectMeshNodeTypeId()
{
    return KinectMeshNode::kTypeId;
}

bool KinectMeshHasFaces(const Scenegraph::BaseNode* node)
{
    if (!node->IsKindOf(KinectMeshNode::kTypeId)) return false;
    const auto* mesh = static_cast<const KinectMeshNode*>(node);
    // The mesh must have both buffers and a face count that is not zero.
    return mesh->m_faces && mesh->m_positions && mesh->m_faceCount;
}

uint32_t BindKinectMeshFaces(Scenegraph::BaseNode* node, RenderContext* context, BaseShader* effect)
{
    if (!node->IsKindOf(KinectMeshNode::kTypeId)) return 0;
    auto* mesh = static_cast<KinectMeshNode*>(node);
    mesh->BindMeshParameters(context, RenderManager::GetInstance(), effect);
    // Read after the binding call, and taken from the buffer's capacity rather than from
    // m_faceCount.
    return mesh->m_faces ? mesh->m_faces->GetElementCount() : 0;
}

uint32_t FacialTrackingGeometryNodeTypeId()
{
    return FacialTrackingGeometryNode::kTypeId;
}

D3D11::StructuredBuffer* FacialTrackingPositions(Scenegraph::BaseNode* node)
{
    if (!node->IsKindOf(FacialTrackingGeometryNode::kTypeId)) return nullptr;
    return static_cast<FacialTrackingGeometryNode*>(node)->GetPositionBuffer();
}

// The caller owns the node. UpdateFaceMaskPoints and RenderFaceMask cast without a type check, so
// they must be given a node of this type.
std::unique_ptr<Scenegraph::Node> CreateFaceMaskGeometry()
{
    return std::make_unique<FacialTrackingGeometryNode>();
}

void UpdateFaceMaskPoints(Scenegraph::Node* geometry, const float (*points)[2])
{
    static_cast<FacialTrackingGeometryNode*>(geometry)->UpdateFacePoints(points);
}

bool RenderFaceMask(Scenegraph::Node* geometry, RenderContext* context, D3D11::Texture* sourceTexture)
{
    return static_cast<FacialTrackingGeometryNode*>(geometry)->RenderMask(context, sourceTexture);
}

} // namespace Tessarine::Fwd::FamilyHooks
