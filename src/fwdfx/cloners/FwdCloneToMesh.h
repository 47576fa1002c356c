#pragma once
// "Clone To Mesh": clones of the children on the vertices, polygon centres,
// edge centres, surface or texture space of the mesh linked to "Source
// Object". The node type pushes its values into its run-time cloner.

#include "fwd/cloners/CloneToMeshNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

class FwdCloneToMesh : public FwdSourceCloner {
public:
    FwdCloneToMesh();
    ~FwdCloneToMesh() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Clone To Mesh"; }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::CloneToMeshNode& GetClonerNode() { return m_node; }

private:
    int32_t m_useHeading = 1;
    int32_t m_usePitch = 1;
    int32_t m_useBank = 0;
    Fwd::CloneToMeshNode m_node;
};

} // namespace Tessarine::FwdFX
