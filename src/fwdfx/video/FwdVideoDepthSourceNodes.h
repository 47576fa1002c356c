#pragma once
// The two-image source node types of the video family: "Colour And Depth
// Source", "Geometry Image Source" and "Video Realsense Stream Source".
// Float properties drive the run-time envelopes; integers are copied.

#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Property;
}

namespace Tessarine::FwdFX {

// "Colour Image Offset X" and "Y" (depth pixels, -10 to 10, default 0) in
// "Attributes", driving the colour offsets of the node's table.
template <class N, const auto& kTable>
inline constexpr FXBase::PropertyRow<N> kColourOffsetRows[2] = {
        FXBase::PropertyRow<N>::Of("Attributes", kTable, &N::m_colourOffsetX),
        FXBase::PropertyRow<N>::Of("Attributes", kTable, &N::m_colourOffsetY),
};

// The property limited to the colour offsets' -10 to 10.
void LimitColourOffset(FXBase::Property* property);

// Declares the colour offset rows on the type, driving the node's offsets.
template <const auto& kTable, class N>
void AddColourOffsetRows(FXBase::Effect& type, N& node, uint32_t typeId)
{
    FXBase::AddPropertyRows(type, kColourOffsetRows<N, kTable>, node, typeId);
    for (const FXBase::PropertyRow<N>& row : kColourOffsetRows<N, kTable>)
        LimitColourOffset(type.FindProperty(row.m_group, row.m_name));
}

class FwdVideoColourAndDepthSourceNode : public FwdVideoFilterNode<Fwd::VideoColourAndDepthSourceNode> {
public:
    FwdVideoColourAndDepthSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoGeometryImageSourceNode : public FwdVideoFilterNode<Fwd::VideoGeometryImageSourceNode> {
public:
    FwdVideoGeometryImageSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoRealsenseStreamSourceNode : public FwdVideoFilterNode<Fwd::VideoRealsenseStreamSourceNode> {
public:
    FwdVideoRealsenseStreamSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The RealSense streamer exists and is connected.
    bool IsSourceAvailable() const override;
};

} // namespace Tessarine::FwdFX
