/*
 * Sets up a cloner that places its children at the entries of a transform array and feeds its
 * property values to a run-time node. The constructor binds the embedded m_node and ties the rows
 * to its members; the destructor undoes the binding. Applying runs the base, picks the receiving
 * node, then gives it the shader.
 */
#include "fwdfx/cloners/FwdCloneToTransformArray.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CloneToTransformArrayR = FXBase::PropertyRequest;

using ArrayRow = FXBase::PropertyRow<Fwd::CloneToTransformArrayNode, FwdCloneToTransformArray>;

} // namespace

FwdCloneToTransformArray::FwdCloneToTransformArray() : FwdSourceCloner("Clone To Transform Array")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToTransformArrayNode;
    // Initialised once and shared, so nothing belonging to a single instance may be stored in a
    // row.
    static const ArrayRow kRows[] = {
            SpawnModeRow<ArrayRow>("1"),
            ArrayRow::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_numClones).Default("100"),
            ArrayRow::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_firstClone),
            ArrayRow::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_cloneScale).Default("1"),
            ArrayRow{kAttributes, "Rotations From Transform Array", "1"}
                    .Copies(&N::m_rotationsFromArray)
                    .Widget(CloneToTransformArrayR::WIDGET_CHECKBOX),
            ArrayRow{kAttributes, "Scales From Transform Array", "1"}
                    .Copies(&N::m_scalesFromArray)
                    .Widget(CloneToTransformArrayR::WIDGET_CHECKBOX),
            ColourClonesRow<ArrayRow>("0"),
            ShaderRow<ArrayRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Clone To Transform Array");
}

FwdCloneToTransformArray::~FwdCloneToTransformArray()
{
    // Must happen in this body: m_node is gone by the time the base destructors run.
    BindSceneNode(nullptr);
}

void FwdCloneToTransformArray::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    // A target of another type is not written to; the embedded m_node takes the shader instead.
    Fwd::CloneToTransformArrayNode& node = FXBase::ApplyTargetOf<Fwd::CloneToTransformArrayNode>(target, m_node);
    ApplyShader(node);
}

} // namespace Tessarine::FwdFX
