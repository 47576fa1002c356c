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
    int32_t m_mode = 0;
    float m_numClones = 100.0f;
    int32_t m_randomiseMeshOrder = 0;
    int32_t m_randomiseOrderSeed = 0;
    float m_numUVClones[2] = {64.0f, 64.0f};
    float m_firstClone = 0.0f;
    int32_t m_rotationMode = 1;
    int32_t m_useAxis[3] = {1, 1, 0}; // heading, pitch, bank
    int32_t m_scaleBySize = 0;
    float m_cloneScale = 1.0f;
    float m_cloneOffset = 0.0f;
    int32_t m_useVertexColours = 1;
    int32_t m_useTextureColours = 1;
    int32_t m_colourCutoffMode = 0;
    float m_colourCutoff = 0.0f;
    int32_t m_surfaceSpreadMode = 0;
    float m_surfaceSpreadDensity = 500.0f;
    Fwd::CloneToMeshNode m_node;
};

} // namespace Tessarine::FwdFX
