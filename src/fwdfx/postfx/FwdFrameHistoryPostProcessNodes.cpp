#include "fwdfx/postfx/FwdFrameHistoryPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& FrameHistoryAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Use Absolute Difference", R::WIDGET_CHECKBOX, {}, {}},
            {"Frame Grab Active", R::WIDGET_CHECKBOX, {}, {}},
            {"Buffer Format", R::WIDGET_DROPDOWN, {{0, "RGBA"}, {1, "Greyscale"}, {2, "DXT1 Compressed RGB"}}, {}},
            {"Loop Mode", R::WIDGET_DROPDOWN, {{0, "Loop"}, {1, "Mirror"}}, {}},
    };
    return table;
}

} // namespace

// ---- Frame Difference

FwdFrameDifferencePostProcessNode::FwdFrameDifferencePostProcessNode()
    : FwdBasePostProcessNode("Frame Difference", true, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Intensity Scale", "1.0", nullptr);
    AddIntProperty(kAttributes, "Num Frames", "1", &m_numFrames);
    AddIntProperty(kAttributes, "Use Absolute Difference", "1", &m_absoluteDifference);
}

FwdFrameDifferencePostProcessNode::~FwdFrameDifferencePostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameDifferencePostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameDifferencePostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Intensity Scale", 0, &node.m_intensityScale);
    node.m_frameCount = m_numFrames;
    node.m_absoluteDifference = m_absoluteDifference;
}

bool FwdFrameDifferencePostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FrameHistoryAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Frame Buffer

FwdFrameBufferPostProcessNode::FwdFrameBufferPostProcessNode() : FwdBasePostProcessNode("Frame Buffer", false, false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Frame Grab Active", "1", &m_grabActive);
    AddFloatProperty(kAttributes, "Frame Grab Rate", "0", nullptr);
}

FwdFrameBufferPostProcessNode::~FwdFrameBufferPostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameBufferPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameBufferPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Frame Grab Rate", 0, &node.m_frameGrabRate);
    node.m_grabEnabled = m_grabActive;
}

bool FwdFrameBufferPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FrameHistoryAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Frame Delay

FwdFrameDelayPostProcessNode::FwdFrameDelayPostProcessNode() : FwdBasePostProcessNode("Frame Delay", false, false)
{
    BindSceneNode(&m_node);
    SetNodeShape(kGraphCategory);
    AddFloatProperty(kAttributes, "Num Delay Frames", "1", nullptr);
    AddIntProperty(kAttributes, "Buffer Format", "0", &m_bufferFormat);
}

FwdFrameDelayPostProcessNode::~FwdFrameDelayPostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameDelayPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameDelayPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Num Delay Frames", 0, &node.m_numDelayFrames);
    // A format outside the list stores full frames.
    const bool listed = m_bufferFormat >= Fwd::FrameDelayPostProcessNode::kFormatFull &&
                        m_bufferFormat <= Fwd::FrameDelayPostProcessNode::kFormatBC1;
    node.m_bufferFormat = listed ? m_bufferFormat : Fwd::FrameDelayPostProcessNode::kFormatFull;
}

bool FwdFrameDelayPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FrameHistoryAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Frame Loop

FwdFrameLoopPostProcessNode::FwdFrameLoopPostProcessNode() : FwdBasePostProcessNode("Frame Loop", true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Capturing Enabled", "1", nullptr);
    AddIntProperty(kAttributes, "Frame Buffer Size", "30", &m_frameBufferSize);
    AddIntProperty(kAttributes, "Loop Mode", "1", &m_loopMode);
    AddIntProperty(kAttributes, "Capture Frame Skip", "0", &m_captureFrameSkip);
}

FwdFrameLoopPostProcessNode::~FwdFrameLoopPostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameLoopPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameLoopPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Capturing Enabled", 0, &node.m_capturingEnabled);
    // The size is taken as an unsigned number (a negative one keeps 60
    // frames); a negative skip counts as none.
    node.m_bufferSize = uint32_t(m_frameBufferSize);
    node.m_pingPong = m_loopMode == 1 ? 1 : 0;
    node.m_frameSkip = uint32_t(std::max(m_captureFrameSkip, 0));
}

bool FwdFrameLoopPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FrameHistoryAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
