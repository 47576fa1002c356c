#pragma once
// "Clone To Mesh": clones of the children on the vertices, polygon centres,
// edge centres, surface or texture space of the mesh linked to "Source
// Object". Declared by its catalogue row and rows (SourceClonerTypeOf);
// its own steps are the rotation axes made of three switches and which
// properties are enabled in which mode.

#include "fwd/cloners/CloneToMeshNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

struct MeshClonerValues : ClonerShaderValues {
    int32_t m_useHeading = 1;
    int32_t m_usePitch = 1;
    int32_t m_useBank = 0;
};

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdCloneToMesh : public SourceClonerTypeOf<FwdCloneToMesh, Fwd::CloneToMeshNode, MeshClonerValues> {
public:
    static constexpr const char* kClassId = "7880B432-4DBA-42f4-9DC0-A5AE6A2335DF";
    static const Row kRows[];

    // Where the rows are defined (the declaration reads their count).
    FwdCloneToMesh();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override { return m_node.HasSource(); }
};

} // namespace Tessarine::FwdFX
