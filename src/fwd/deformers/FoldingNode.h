#pragma once
// The folding deformer: unfolds an object layer polygon by polygon, like a
// folded paper model opening up. The layer's fold tree says which polygon
// hangs on which, about which edge, and when it grows and swings open;
// every frame the node turns it into one rigid transform per polygon
// (children ride on their parents) and one folded position per point,
// which the object node's deformation copies into its working positions.

#include "scenegraph/Parameter.h"
#include "core/math/Matrix44.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/SharedPropertyChoices.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::Fwd {

namespace ObjectTopology {
struct FoldRecord;
}

class RenderContext;

class FoldingNode : public Scenegraph::WithParameters<FoldingNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 487;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // The angle of a fold not yet opened: 171 degrees.
    static constexpr float kClosedAngle = 2.984513f;

    FoldingNode();
    ~FoldingNode() override;
    FoldingNode(const FoldingNode&) = delete;
    FoldingNode& operator=(const FoldingNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }

    // The fold transforms at time t (the context's fertilizer time, or
    // "Folding Time" without the flag) and the folded points, three floats
    // each, into the positions buffer. The layer's fold tree is built on
    // first need.
    void Fold(TessarineResource::ObjectLayer* layer, RenderContext* context);
    // The transform of every fold of the layer at time t and speed s.
    static void FoldMatrices(const TessarineResource::ObjectLayer& layer,
                             const std::vector<ObjectTopology::FoldRecord>& records, float t, float s,
                             std::vector<Core::Matrix44>& out);

    // Three floats a point; null before the first fold or without points.
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positions; }
    const std::vector<Core::Matrix44>& GetFoldMatrices() const { return m_matrices; }

    Scenegraph::Envelope m_foldingTime, m_foldSpeed;
    int32_t m_useFertilizerTime = 1;

private:
    std::vector<Core::Matrix44> m_matrices;
    D3D11::StructuredBuffer* m_positions = nullptr;
    uint32_t m_positionCount = 0;
};

using FoldingParameter = Scenegraph::Parameter<FoldingNode>;
inline constexpr FoldingParameter kFoldingParameters[] = {
        {&FoldingNode::m_foldingTime, "Folding Time", "0"},
        {&FoldingNode::m_foldSpeed, "Polygon Fold Speed", "100"},
};
constexpr const auto& ParametersOf(const FoldingNode*) { return kFoldingParameters; }

struct FoldingNodeType : Scenegraph::NodeTypeDeclaration<FoldingNode> {
    using N = FoldingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0B80F2E9-BD08-4743-82EC-0DA6C440D253",
                                                            "Folding Deformer",
                                                            "Folding Deformer",
                                                            "Test",
                                                            0xD5CA97,
                                                            "FwdFoldingDeformerNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFoldingParameters, &N::m_foldingTime),
            Row::Of("Attributes", kFoldingParameters, &N::m_foldSpeed),
            Row{"Attributes", "Use Fertilizer Time", "1"}
                    .Copies(&N::m_useFertilizerTime)
                    .NumberedChoices(Scenegraph::kNoYesChoices),
    };
};

} // namespace Tessarine::Fwd
