#pragma once
// "Cells": the node type of the cells generator. Adds the point counts,
// "Hardness", "Palette Animation Rate" and "Wrap" to the generator base's
// properties.

#include "fwd/generators/CellsGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// The cell-pattern properties the cells and reaction-diffusion generators
// share, driving the parameters of the same names of either generator.
template <class N>
inline constexpr FXBase::PropertyRow<N> kCellPatternRows[5] = {
        FXBase::PropertyRow<N>::Of("Attributes", Fwd::kCellPatternParameters<N>, &N::m_numPointsX).Default("10"),
        FXBase::PropertyRow<N>::Of("Attributes", Fwd::kCellPatternParameters<N>, &N::m_numPointsY).Default("10"),
        FXBase::PropertyRow<N>::Of("Attributes", Fwd::kCellPatternParameters<N>, &N::m_numPointsZ).Default("10"),
        FXBase::PropertyRow<N>::Of("Attributes", Fwd::kCellPatternParameters<N>, &N::m_hardness).Default("1"),
        FXBase::PropertyRow<N>::Of("Attributes", Fwd::kCellPatternParameters<N>, &N::m_paletteAnimationRate),
};

class FwdCellsGeneratorNode : public GeneratorTypeOf<FwdCellsGeneratorNode, Fwd::CellsGeneratorNode> {
public:
    using N = Fwd::CellsGeneratorNode;
    static constexpr const char* kClassId = "2A97696B-5207-4A57-83B3-58A0D5A45DFC";
    static constexpr auto& kRows = kCellPatternRows<N>;
    static constexpr FXBase::PropertyRow<N> kMoreRows[] = {
            FXBase::PropertyRow<N>{"Attributes", "Wrap", "0"}
                    .Copies(&N::m_wrapMode)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::FwdFX
