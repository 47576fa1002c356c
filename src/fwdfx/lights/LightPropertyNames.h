#pragma once
// The property names, choices and channels the light types of this folder
// share, defined once: the folder's sources compile in shared batches, where
// two file-local copies of one name break the build whenever the batch
// borders move.

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/lights/LightNode.h"

#include <cstdint>

namespace Tessarine::FwdFX::LightNames {

inline constexpr const char* kAttributes = "Attributes";
inline constexpr const char* kIESProfileTypes[] = {"46090D0A-7CF9-47CE-948C-787EB36A84D4", nullptr};
// The node editor's colour for lights.
inline constexpr int32_t kNodeColour = 0xAAFFAA;
inline constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
inline constexpr FXBase::PropertyChoice kFalloffModes[] = {{0, "Inner / Outer Radius (Legacy)"},
                                                           {1, "Inv-Squared Distance (Physical)"}};
// "Colour" drives the light's three colour envelopes.
inline constexpr FXBase::PropertyChannels<Scenegraph::LightNode> kColourChannels{
        {&Scenegraph::LightNode::m_colourR, &Scenegraph::LightNode::m_colourG, &Scenegraph::LightNode::m_colourB}};

} // namespace Tessarine::FwdFX::LightNames
