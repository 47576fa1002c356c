#pragma once
// "Clone To Procedurals": the node type of the procedural cloner. It keeps
// the grid, band, stiffness and scale values and the switches of the
// volume cloner, pushed into its run-time node, which draws nothing while
// the engine has no procedural meshing.

#include "fwd/cloners/CloneToProceduralsNode.h"
#include "fwdfx/cloners/FwdCloneToVoxels.h"

namespace Tessarine::FwdFX {

class FwdCloneToProcedurals : public FwdVoxelClonerBase {
public:
    FwdCloneToProcedurals();
    ~FwdCloneToProcedurals() override;

    const char* GetTypeName() const override { return "Clone To Procedurals"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override { return true; }

    Fwd::CloneToProceduralsNode& GetClonerNode() { return m_node; }

private:
    Fwd::CloneToProceduralsNode m_node;
};

} // namespace Tessarine::FwdFX
