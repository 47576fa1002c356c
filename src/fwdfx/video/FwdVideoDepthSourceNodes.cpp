/*
 * Narrows the colour offset properties while a colour-and-depth source is built, and answers a
 * RealSense source's availability by asking the run-time class.
 */
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

void LimitColourOffset(FXBase::Property* property)
{
    // A null property, or one of another class, fails the cast and is passed over.
    if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) {
        number->SetMinValue(-10.0f);
        number->SetMaxValue(10.0f);
    }
}

FwdVideoColourAndDepthSourceNode::FwdVideoColourAndDepthSourceNode()
{
    // The lookup goes by each row's group and name, so the properties must already exist when this
    // body runs.
    LimitColourOffsets<Fwd::kVideoColourAndDepthSourceNodeParameters, N>(*this);
}

bool FwdVideoRealsenseStreamSourceNode::IsSourceAvailable() const
{
    return Fwd::VideoRealsenseStreamSourceNode::IsStreamerConnected();
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoColourAndDepthSourceNode>();
template FXBase::Node* CreateNodeOf<FwdVideoGeometryImageSourceNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRealsenseStreamSourceNode>();

} // namespace Tessarine::FwdFX
