/*
 * Publishes the settings of a DistortPostProcess as document properties and passes a custom shader
 * on when they are applied. The constructor binds m_node and then walks kBindings, so a tunable
 * value is added or changed in that table and not in code. The float values travel through those
 * rows; the shader is the one value ApplyProperties hands over itself. The destructor undoes the
 * binding the constructor made.
 */
#include "fwdfx/postfx/FwdDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using DistortionN = Fwd::DistortPostProcess;

const char* const kDistortionAttributes = "Attributes";

// Each row ties one member of the run-time node to a property through a member pointer, so the
// table holds no object address and can serve every instance. Defaults are written as text.
// m_blockiness states none here and so relies on what Of supplies, and m_distortion is the one row
// that overrides its property name, as "Distortion Amount".
const FXBase::PropertyRow<DistortionN> kBindings[] = {
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_amount)
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_pixelNoiseX)
                .Default("0.1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_pixelNoiseY)
                .Default("0.1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_pixelNoiseScaleX)
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_pixelNoiseScaleY)
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_distortYScale)
                .Default("100"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_sineScale)
                .Default("0.05"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_noiseScale)
                .Default("2"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_speed)
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_blockiness),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_frameTimeDifference)
                .Default("0.5"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_distortion)
                .Named("Distortion Amount")
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_frameGlitchAmount)
                .Default("1"),
        FXBase::PropertyRow<DistortionN>::Of(kDistortionAttributes, Fwd::kDistortPostProcessParameters,
                                             &DistortionN::m_timeGlitchAmount)
                .Default("1"),
};

} // namespace

FwdDistortion::FwdDistortion() : FwdBasePostProcessNode("Distortion", true, true)
{
    BindSceneNode(&m_node);
    // The rows go in ahead of the shader property, so a change in this order changes the order in
    // which the properties are added.
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddShaderProperty();
}

// Clears the pointer registered in the constructor, so that the base is not left holding the
// address of m_node once that object is gone.
FwdDistortion::~FwdDistortion() { BindSceneNode(nullptr); }

void FwdDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // OwnTarget settles which node receives the values, from target and m_node. The shader has to
    // go to the node it returns; writing to m_node directly would ignore the target.
    Fwd::DistortPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
