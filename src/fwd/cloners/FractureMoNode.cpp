#include "fwd/cloners/FractureMoNode.h"

#include "core/math/MatrixFunctions.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// The centre of the node's default bounds, as a point of its world.
Core::Vector3 FracturePieceCentre(BaseNode& piece)
{
    Core::BoundingBox bounds;
    piece.GetDefaultBounds(bounds);
    Core::Vector3 centre(0, 0, 0);
    if (!bounds.IsEmpty())
        centre = Core::Vector3((bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                               (bounds.min.z + bounds.max.z) * 0.5f);
    Core::TransformCoord(centre, centre, piece.m_worldMatrix);
    return centre;
}

} // namespace

FractureMoNode::FractureMoNode()
{
    m_effectors.AddAcceptedType(BaseMoEffectorNode::kPrime);
}

FractureMoNode::~FractureMoNode() = default;

BaseNode* FractureMoNode::CreateClone()
{
    auto* copy = new FractureMoNode();
    CopyTo(copy);
    return copy;
}

int32_t FractureMoNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_effectors);
    return 1 + Node::GetNodeInputs(out);
}

void FractureMoNode::CollectPieces(BaseNode* node, RenderContext* context)
{
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        BaseNode* child = node->GetChild(i);
        if (!child) continue;
        child->SetWorldTransform(context, node);
        if (child->IsKindOf(Fwd::kObjectNodeTypeId)) {
            CpuCloneRecord record;
            const Core::Vector3 centre = FracturePieceCentre(*child);
            record.m_position[0] = centre.x;
            record.m_position[1] = centre.y;
            record.m_position[2] = centre.z;
            record.m_node = child;
            m_records.push_back(record);
            continue; // an object below a piece is part of it
        }
        CollectPieces(child, context);
    }
}

void FractureMoNode::RenderChildren(BaseNode*, RenderContext* context, BaseRenderManager* manager)
{
    if (!context || !m_enabled || !IsInRangeAt(context->m_absoluteTime)) return;
    context->PushNode(this);
    m_records.clear();
    CollectPieces(this, context);

    // The records hold world positions: the effectors map them from the
    // world itself, not once more through this node's world matrix.
    Core::Matrix44 worldSpace;
    worldSpace.SetIdentity();
    for (uint32_t i = 0; i < m_effectors.GetNumLinks(); ++i) {
        BaseNode* linked = m_effectors.GetNode(i);
        if (!linked || !linked->IsKindOf(BaseMoEffectorNode::kPrime) || m_records.empty()) continue;
        static_cast<BaseMoEffectorNode*>(linked)->ApplyToClonesOnCpu(m_records.data(), uint32_t(m_records.size()),
                                                                     worldSpace);
    }

    const Core::Matrix44 world = m_worldMatrix;
    for (const CpuCloneRecord& record : m_records) {
        auto* piece = dynamic_cast<Node*>(record.m_node);
        if (!piece) continue;
        // The record's scale and rotation act in the piece's own space,
        // about its origin (M); its move from the piece's centre to the
        // record's position acts in the world (D), so that a piece moves by
        // exactly the record's change whatever its own turn and scale. The
        // piece composes its world as N x (this node's world): with
        // N^-1 x M x N x P x D here it ends at M x N x P x D.
        Core::Matrix44 turn;
        turn.SetIdentity();
        for (int a = 0; a < 3; ++a) turn.m[a][a] = record.m_scale[a];
        turn = turn * Core::MatrixRotationEuler(record.m_rotation[0], record.m_rotation[1], record.m_rotation[2]);
        const Core::Vector3 centre = FracturePieceCentre(*piece);
        Core::Matrix44 move;
        move.SetIdentity();
        Core::MatrixSetTranslation(move, Core::Vector3(record.m_position[0] - centre.x,
                                                       record.m_position[1] - centre.y,
                                                       record.m_position[2] - centre.z));
        const Core::Matrix44& local = piece->m_localMatrix;
        m_worldMatrix = Core::MatrixInverse(nullptr, local) * turn * local * piece->m_parentMatrix * move;
        piece->RenderHierarchy(this, context, manager);
        m_worldMatrix = world;
    }
    context->PopNode();
}

} // namespace Tessarine::Scenegraph
