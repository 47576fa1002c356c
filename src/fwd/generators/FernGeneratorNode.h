#pragma once
// The fern generator: grows procedural ferns on the GPU, one for each
// linked control node (at most 32): the stem runs from the control node's
// position to its first child's (or one unit along its own y axis). A
// compute pass writes every stem, frond and leaf segment as a line record
// into an append buffer; a draw pass adds the lines to the target as soft,
// noisy white quads that show one after another as the context's time
// advances (a line starts to show when 0.1 x the time reaches its time
// stamp), so a fern grows over roughly its first 25 seconds. 2D only; the
// blend mode, colour and colour ramp do not apply.

#include "core/system/Ref.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <array>
#include <vector>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class FernGeneratorNode : public Scenegraph::WithParameters<FernGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "FernGeneratorShader.fx";
    static constexpr uint32_t kMaxFerns = 32;
    static constexpr uint32_t kThreadsPerFern = 64;
    // 1 stem + 20 frond + 200 leaf segments a thread.
    static constexpr uint32_t kLinesPerFern = kThreadsPerFern * (1 + 20 + 200);
    static constexpr uint32_t kLineBufferElements = 524288;
    static constexpr uint32_t kLineRecordBytes = 36;

    FernGeneratorNode();
    ~FernGeneratorNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Returns the output and the line buffer to the cache.
    void ReleaseFrameResources() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;

    // The stems of the first 32 linked control nodes: start x, y and end
    // x, y in clip space.
    std::vector<std::array<float, 4>> GetSpawnPoints() const;
    // The draw arguments of the last emit (six vertices per line), or null.
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments.Get(); }

    Scenegraph::NodeInput m_controlNodes{"Control Nodes", int32_t(kMaxFerns)};
    Scenegraph::Envelope m_length, m_lengthRandomness, m_lineWidth, m_childLengthScale, m_bend;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context, uint32_t ferns);

    Core::Ref<BaseGeometry> m_lineGeometry;
    // Borrowed from the cache on the first emit and kept while the node
    // draws: made anew on every frame, its 18 MB cost more than the fern.
    D3D11::StructuredBuffer* m_lineBuffer = nullptr;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using FernParameter = Scenegraph::Parameter<FernGeneratorNode>;
inline constexpr FernParameter kFernParameters[] = {
        Scenegraph::Inherited<FernGeneratorNode>(&FernGeneratorNode::m_blendAmount, "BLENDAMOUNT"),
        FernParameter{&FernGeneratorNode::m_length, "Length", "1"}.Feeds("LENGTH"),
        FernParameter{&FernGeneratorNode::m_lengthRandomness, "Length Randomness", "0.5"}.Feeds("LENGTHRANDOMNESS"),
        FernParameter{&FernGeneratorNode::m_lineWidth, "Line Width", "0.5"}.Feeds("LINEWIDTH"),
        FernParameter{&FernGeneratorNode::m_childLengthScale, "Child Length Scale", "0.4"}.Feeds("CHILDLENGTHSCALE"),
        FernParameter{&FernGeneratorNode::m_bend, "Bend", "0.5"}.Feeds("BEND"),
};
constexpr const auto& ParametersOf(const FernGeneratorNode*) { return kFernParameters; }

struct FernGeneratorNodeType : Scenegraph::NodeTypeDeclaration<FernGeneratorNode> {
    using N = FernGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B173F344-DADF-4742-9E4C-D31DA59E6561",
                                                            "Ferns",
                                                            "Ferns Generator Node",
                                                            "Test",
                                                            0x99AA33,
                                                            "FwdFernGeneratorNode"};
    static constexpr const char* kTypeName = "Fern";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFernParameters, &N::m_length),
            Row::Of("Attributes", kFernParameters, &N::m_lengthRandomness),
            Row::Of("Attributes", kFernParameters, &N::m_lineWidth),
            Row::Of("Attributes", kFernParameters, &N::m_childLengthScale),
            Row::Of("Attributes", kFernParameters, &N::m_bend),
    };
};

} // namespace Tessarine::Fwd
