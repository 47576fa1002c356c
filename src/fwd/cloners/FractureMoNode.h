#pragma once
// The fracture node: every object node below it is a piece that the
// effectors linked to "Effectors" move, turn and scale on the CPU. Each
// render it records one CPU clone record per piece (the centre of the
// piece's default bounds in world space, no rotation, unit scale), lets the
// effectors change the records in link order, and draws each piece with
// its own world transform, turned and scaled about the piece's origin as
// the record says and moved by the record's change of position.
// The children are never drawn the ordinary way: a child that is not an
// object piece (a light, a camera, a null) is not drawn at all, and an
// object below an object piece is drawn as part of that piece.
//
// It exists only at run time: the object loader makes one for a fracture
// node of an imported scene.

#include "fwd/cloners/BaseMoEffectorNode.h"

#include <vector>

namespace Tessarine::Scenegraph {

class FractureMoNode : public Node {
public:
    static constexpr uint32_t kPrime = 1783;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    FractureMoNode();
    ~FractureMoNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    BaseNode* CreateClone() override;
    // "Effectors", then the node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Nothing while the node is disabled or out of its time range.
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;

    // The records of the last render, after the effectors.
    const std::vector<CpuCloneRecord>& GetRecords() const { return m_records; }

    NodeInput m_effectors{"Effectors", 1000};

private:
    // Depth first: places each child below node and records the object
    // pieces (not descending into a piece).
    void CollectPieces(BaseNode* node, RenderContext* context);

    std::vector<CpuCloneRecord> m_records;
};

} // namespace Tessarine::Scenegraph
