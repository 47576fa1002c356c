/*
 * Builds the Voronoi post effect's property list around its embedded run-time node and hands its
 * state on at apply time. The constructor binds m_node first, then adds the rows that point into
 * it, and the destructor unbinds it. ApplyProperties runs the base step, picks the node to write
 * to, then passes on the active state and the shader.
 */
#include "fwdfx/postfx/FwdVoronoiPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using V = Fwd::VoronoiPostProcess;

constexpr const char* kVoronoiAttributes = "Attributes";
// The number is what lands in m_colourMode and the text is its label. The row's default "0"
// therefore starts the effect in "Reflection Warping".
constexpr PropertyChoice kVoronoiModes[] = {{0, "Reflection Warping"}, {1, "Cell Colour"}};
const FXBase::PropertyRow<V> kVoronoiModeRows[] = {
        FXBase::PropertyRow<V>{kVoronoiAttributes, "Mode", "0"}.Copies(&V::m_colourMode).NumberedChoices(kVoronoiModes),
};

const FXBase::PropertyRow<V> kVoronoiBindings[] = {
        FXBase::PropertyRow<V>::Of(kVoronoiAttributes, Fwd::kVoronoiPostProcessParameters, &V::m_warpAmount),
        FXBase::PropertyRow<V>::Of(kVoronoiAttributes, Fwd::kVoronoiPostProcessParameters, &V::m_amount),
        FXBase::PropertyRow<V>::Of(kVoronoiAttributes, Fwd::kVoronoiPostProcessParameters, &V::m_noiseDistortion),
        FXBase::PropertyRow<V>::Of(kVoronoiAttributes, Fwd::kVoronoiPostProcessParameters, &V::m_crackAmount),
        FXBase::PropertyRow<V>::Of(kVoronoiAttributes, Fwd::kVoronoiPostProcessParameters, &V::m_chromaticAberration),
};

} // namespace

FwdVoronoiPostProcess::FwdVoronoiPostProcess() : FwdBasePostProcessNode("Voronoi Post Process", true, true)
{
    SetNodeShape(kVideoProcessingCategory);
    BindSceneNode(&m_node);
    AddShaderProperty();
    // The mode row and the warp rows are added by separate calls so that the active property falls
    // between them: shader, mode, active, then the five bindings.
    FXBase::AddPropertyRows(*this, kVoronoiModeRows, m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kVoronoiBindings, m_node);
}

// The unbinding runs in the destructor body, where m_node still exists, so the base is not left
// holding a pointer to a destroyed node.
FwdVoronoiPostProcess::~FwdVoronoiPostProcess() { BindSceneNode(nullptr); }

void FwdVoronoiPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // The active state and the shader go to the node chosen here from the target and m_node, so
    // both calls below must use this reference rather than m_node.
    Fwd::VoronoiPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
