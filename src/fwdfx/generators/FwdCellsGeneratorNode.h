#pragma once
// "Cells": the node type of the cells generator. Adds the point counts,
// "Hardness", "Palette Animation Rate" and "Wrap" to the generator base's
// properties.

#include "fwd/generators/CellsGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdCellsGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdCellsGeneratorNode();
    ~FwdCellsGeneratorNode() override;

    const char* GetTypeName() const override { return "Cells"; }
    Fwd::CellsGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::CellsGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
