/*
 * Declares the node that clones onto a point array's transforms, together with its parameter table
 * and its editor description. The table ties envelopes to their attribute names, and the
 * declaration's rows refer back to it by member pointer, so a name and its default are written
 * once. The two switches taken from the array are plain integers copied from check boxes, and
 * GenerateRecords reads them when it binds the shader.
 */
#pragma once
// "Clone To Transform Array" at run time: one clone of the children at each
// active entry of a point-array node's transform records (PointGPUElem),
// with the entry's rotation and scale when asked.

#include "fwd/cloners/SourceClonerDeclaration.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class CloneToTransformArrayNode : public Scenegraph::WithParameters<CloneToTransformArrayNode, SourceClonerNode> {
public:
    // The type id is derived from this prime and the base node's id, so the prime must differ from
    // that of other node kinds.
    static constexpr uint32_t kPrime = 2393;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    CloneToTransformArrayNode();
    ~CloneToTransformArrayNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Looks at the link alone and needs no render context. HasActiveSource is stricter and also
    // wants an array that holds transforms.
    bool HasSource() const { return m_transformArraySource.GetNumLinks() > 0; }

    Scenegraph::NodeInput m_transformArraySource;
    Scenegraph::Envelope m_numClones;
    Scenegraph::Envelope m_firstClone;
    Scenegraph::Envelope m_cloneScale;

    // Used as on/off switches: any value but 0 binds 1 to the shader. The rows below give "1" for
    // both, so the 0 here lasts just until attribute values are copied in.
    int32_t m_rotationsFromArray = 0;
    int32_t m_scalesFromArray = 0;

protected:
    int32_t GetSourceInputs(Scenegraph::NodeInputList& out) override;
    bool HasActiveSource(RenderContext& context) override;
    int64_t GetRequestedClones() const override;
    D3D11::StructuredBuffer* GenerateRecords(RenderContext& context, RenderManager& manager, uint32_t firstRecord,
                                             int64_t& requested) override;
    int32_t GetLogLine() const override { return 308; }
};

// An envelope added to the class needs a row here to get its name, since the constructor names the
// parameters from this table.
inline constexpr Scenegraph::Parameter<CloneToTransformArrayNode> kCloneToTransformArrayNodeParameters[] = {
        {&CloneToTransformArrayNode::m_numClones, "Num Clones", "100"},
        {&CloneToTransformArrayNode::m_firstClone, "First Clone"},
        {&CloneToTransformArrayNode::m_cloneScale, "Clone Scale", "1"},
};
// The pointer is never read; its type alone picks this overload, so a null pointer will do.
constexpr const auto& ParametersOf(const CloneToTransformArrayNode*) { return kCloneToTransformArrayNodeParameters; }

// Its source is there while "Transform Array Source" has a link.
struct CloneToTransformArrayNodeType : Scenegraph::NodeTypeDeclaration<CloneToTransformArrayNode> {
    using N = CloneToTransformArrayNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4DD86E9F-0501-4180-99D6-3AB53411F896",
                                                            "Clone To Transform Array",
                                                            "Clone To Transform Array",
                                                            "Cloning",
                                                            0x7DAA78,
                                                            "FwdCloneToTransformArray"};
    static constexpr const char* kAttributes = kSourceClonerAttributes;
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kClonerRows[] = {
            SourceClonerSpawnModeRow<N>("1"),
            Row::Of(kAttributes, kCloneToTransformArrayNodeParameters, &N::m_numClones),
            Row::Of(kAttributes, kCloneToTransformArrayNodeParameters, &N::m_firstClone),
            Row::Of(kAttributes, kCloneToTransformArrayNodeParameters, &N::m_cloneScale),
            Row{kAttributes, "Rotations From Transform Array", "1"}.Copies(&N::m_rotationsFromArray).Widget(kCheckBox),
            Row{kAttributes, "Scales From Transform Array", "1"}.Copies(&N::m_scalesFromArray).Widget(kCheckBox),
            SourceClonerColourClonesRow<N>("0"),
            SourceClonerShaderRow<N>(),
    };
    static constexpr auto kSourceAvailable = &N::HasSource;
};

} // namespace Tessarine::Fwd
