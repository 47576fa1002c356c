#pragma once
// The face tracking deformer: vertex i of the mesh goes to landmark i of a
// face tracker linked to "Face Tracker" (a facial tracking geometry node,
// whose 68 landmark positions live in a GPU buffer), so a mesh made with one
// vertex per landmark follows the tracked face. With chunks every vertex
// keeps its offset from its chunk's position. Vertices from index 68 on have
// no landmark and stay where they are. Falloff, blend, weight maps and the
// deformer space do not apply.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class FacialTrackingDeformerNode : public BaseObjectDeformerNode {
public:
    FacialTrackingDeformerNode();
    ~FacialTrackingDeformerNode() override;

    // "Face Tracker", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    // The owner prepares normals, as for every mesh deformer that may move
    // vertices far.
    bool NeedsNormals() const override { return true; }

    // The landmark buffer of the first enabled link that has one, or null.
    D3D11::StructuredBuffer* FindLandmarkBuffer() const;
    Scenegraph::NodeInput m_faceTracker{"Face Tracker", 1000};

protected:
    // FACEPOSITIONBUFFER and the shared variables (which the kernel does
    // not read).
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Deform(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

    D3D11::StructuredBuffer* m_landmarks = nullptr; // during a run only
};

struct FacialTrackingDeformerNodeType : Scenegraph::NodeTypeDeclaration<FacialTrackingDeformerNode> {
    using N = FacialTrackingDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "B0E88CBA-CF4A-4537-90E5-96925A19A62D", "Face Tracking Deformer", "Face Tracking Deformer", "WIP", 0xD5CA97,
            "FwdFaceTrackingDeformerNode"};
    static constexpr uint32_t kApplyTypeId = BaseObjectDeformerNode::kTypeId;
};

} // namespace Tessarine::Fwd
