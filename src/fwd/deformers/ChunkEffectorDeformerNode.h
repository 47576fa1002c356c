#pragma once
// The chunk effector deformer lets the cloning system's effectors act on
// the pieces of a mesh: every chunk (the connected parts the object's chunk
// buffers describe) becomes one clone record at its chunk position with
// identity rotation and unit scale, the effectors linked to "Effectors"
// change the records in link order as they change a cloner's clones, and
// every vertex is then carried along with its chunk's record (turned and
// scaled about the chunk position, moved with it). A shattered object can so
// be exploded, randomised or pushed. The deformer's own falloff, weight map
// and mask take no part in it (they reach only a document's "Shader").

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class CloneHelpers;

class ChunkEffectorDeformerNode : public BaseObjectDeformerNode {
public:
    // Bytes of one clone record.
    static constexpr uint32_t kCloneRecordSize = 184;

    ChunkEffectorDeformerNode();
    ~ChunkEffectorDeformerNode() override;

    // "Effectors", "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Clones from the chunks, the effectors over them, the vertices after
    // them. A mesh without chunk positions is left as it is.
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    // Owners that call with indirect arguments get no effect: the work
    // needs the vertex count on the CPU.

    Scenegraph::NodeInput m_effectors{"Effectors", 1000};
    ImageNodeInput m_maskImage{"Mask Image", 1000};

protected:
    // The shared variables, WEIGHTMAPINDEX (chunks or not) and MASKTEXTURE /
    // MASKTEXTUREAMOUNT, for a document's effect; the class effect reads
    // none of them.
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    // Every enabled, active effector link over the records the clone
    // buffer's counter counts.
    void ApplyEffectors(RenderContext* context, D3D11::StructuredBuffer* clones);

    std::unique_ptr<CloneHelpers> m_cloneHelpers;
};

} // namespace Tessarine::Fwd
