#pragma once
// The two-image source node types of the video family: "Colour And Depth
// Source", "Geometry Image Source" (declared beside its run-time class) and
// "Video Realsense Stream Source" (VideoTypeOf). Float
// properties drive the run-time envelopes; integers are copied.

#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Property;
}

namespace Tessarine::FwdFX {

// "Colour Image Offset X" and "Y" (depth pixels, -10 to 10, default 0) in
// "Attributes", driving the colour offsets of the node's table.
template <class N, const auto& kTable, class Owner = FXBase::NoOwner>
inline constexpr FXBase::PropertyRow<N, Owner> kColourOffsetRows[2] = {
        FXBase::PropertyRow<N, Owner>::Of("Attributes", kTable, &N::m_colourOffsetX),
        FXBase::PropertyRow<N, Owner>::Of("Attributes", kTable, &N::m_colourOffsetY),
};

// The depth clip of the colour-and-depth and RealSense sources, driving
// the parameters of the source's table.
template <class N, const auto& kTable>
inline constexpr FXBase::PropertyRow<N> kDepthClipRows[3] = {
        FXBase::PropertyRow<N>::Of("Attributes", kTable, &N::m_nearPlane).Named("Near Clip Plane"),
        FXBase::PropertyRow<N>::Of("Attributes", kTable, &N::m_farPlane).Named("Far Clip Plane"),
        FXBase::PropertyRow<N>::Of("Attributes", kTable, &N::m_depthClipHardness),
};

// The property limited to the colour offsets' -10 to 10.
void LimitColourOffset(FXBase::Property* property);

// The colour offset properties the type declared limited to their range.
template <const auto& kTable, class N>
void LimitColourOffsets(FXBase::Effect& type)
{
    for (const FXBase::PropertyRow<N>& row : kColourOffsetRows<N, kTable>)
        LimitColourOffset(type.FindProperty(row.m_group, row.m_name));
}

// A class: its constructor limits the colour offsets to their range.
class FwdVideoColourAndDepthSourceNode
    : public VideoTypeOf<FwdVideoColourAndDepthSourceNode, Fwd::VideoColourAndDepthSourceNode> {
public:
    using N = Fwd::VideoColourAndDepthSourceNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "FEB2C1CC-B6B1-4873-AEA9-EF9A06E17C87";
    static constexpr const auto& kRows = kDepthClipRows<N, Fwd::kVideoColourAndDepthSourceNodeParameters>;
    static constexpr Row kMoreRows[] = {
            kColourOffsetRows<N, Fwd::kVideoColourAndDepthSourceNodeParameters>[0],
            kColourOffsetRows<N, Fwd::kVideoColourAndDepthSourceNodeParameters>[1],
            Row{"Attributes", "Output Depth", "0"}
                    .Copies(&N::m_outputDepth)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // The colour offsets limited to their range.
    FwdVideoColourAndDepthSourceNode();
};

using FwdVideoGeometryImageSourceNode = DeclaredNodeType<Fwd::VideoGeometryImageSourceNodeType, VideoTypeOf>;

// A class: it answers whether its streamer is connected (IsSourceAvailable).
class FwdVideoRealsenseStreamSourceNode
    : public VideoTypeOf<FwdVideoRealsenseStreamSourceNode, Fwd::VideoRealsenseStreamSourceNode> {
public:
    using N = Fwd::VideoRealsenseStreamSourceNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "7854A579-1B39-4554-BA10-5BD681A270AA";
    static constexpr const auto& kRows = kDepthClipRows<N, Fwd::kVideoRealsenseStreamSourceNodeParameters>;
    static constexpr Row kMoreRows[] = {
            // Kept as written; nothing reads it.
            Row{"Attributes", "Edge Fade Width", "0.2"}.Kind(FXBase::kRowFloat),
            Row::Of("Attributes", Fwd::kVideoRealsenseStreamSourceNodeParameters, &N::m_depthScale),
            Row{"Attributes", "Output Depth", "0"}
                    .Copies(&N::m_outputDepth)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Realsense Stream Port", "0"}.Copies(&N::m_streamPort),
            Row{"Attributes", "Hole Fill Iterations", "0"}.Copies(&N::m_holeFillIterations),
    };

    // The RealSense streamer exists and is connected.
    bool IsSourceAvailable() const override;
};

} // namespace Tessarine::FwdFX
