/*
 * Lets the noise scale property answer to a second name.
 */
#include "fwdfx/deformers/FwdCurlNoiseDeformerNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

FwdCurlNoiseDeformerNode::FwdCurlNoiseDeformerNode()
{
    // Taking the name from the row keeps this lookup right if the row is renamed.
    if (FXBase::Property* scale = FindProperty("Attributes", FXBase::NameDriving(kRows, &N::m_noiseSize)))
        scale->AddAlias("Noise Size");
}

} // namespace Tessarine::FwdFX
