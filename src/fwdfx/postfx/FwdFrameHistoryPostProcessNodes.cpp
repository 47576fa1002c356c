/*
 * Registers the properties of two frame-storing effects and turns their kept integers into the
 * forms the run-time nodes take. Values that need a check or a conversion stay in the document
 * object and pass through ApplyProperties, while the delay length and the capturing switch are
 * tied to run-time members by their rows. Both apply steps call the base first and then write to
 * the node that OwnTarget returns.
 */
#include "fwdfx/postfx/FwdFrameHistoryPostProcessNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFrameHistoryAttributes = "Attributes";
// These numbers end up in m_bufferFormat, so they have to stay in step with the kFormat constants
// that ApplyProperties compares against.
constexpr FXBase::PropertyChoice kBufferFormats[] = {{0, "RGBA"}, {1, "Greyscale"}, {2, "DXT1 Compressed RGB"}};
constexpr FXBase::PropertyChoice kLoopModes[] = {{0, "Loop"}, {1, "Mirror"}};

} // namespace

// ---- Frame Delay

FwdFrameDelayPostProcessNode::FwdFrameDelayPostProcessNode() : FwdBasePostProcessNode("Frame Delay", false, false)
{
    BindSceneNode(&m_node);
    SetNodeShape(kGraphCategory);
    using N = Fwd::FrameDelayPostProcessNode;
    using Row = FXBase::PropertyRow<N, FwdFrameDelayPostProcessNode>;
    static const Row kRows[] = {
            Row{kFrameHistoryAttributes, "Num Delay Frames", "1"}.Drives(&N::m_numDelayFrames),
            Row{kFrameHistoryAttributes, "Buffer Format", "0"}
                    .Keeps(&FwdFrameDelayPostProcessNode::m_bufferFormat)
                    .NumberedChoices(kBufferFormats),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFrameDelayPostProcessNode::~FwdFrameDelayPostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameDelayPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameDelayPostProcessNode& node = OwnTarget(target, m_node);
    // A format outside the list stores full frames.
    const bool listed = m_bufferFormat >= Fwd::FrameDelayPostProcessNode::kFormatFull &&
                        m_bufferFormat <= Fwd::FrameDelayPostProcessNode::kFormatBC1;
    // Only the run-time value is corrected; m_bufferFormat keeps what it held.
    node.m_bufferFormat = listed ? m_bufferFormat : Fwd::FrameDelayPostProcessNode::kFormatFull;
}

// ---- Frame Loop

FwdFrameLoopPostProcessNode::FwdFrameLoopPostProcessNode() : FwdBasePostProcessNode("Frame Loop", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::FrameLoopPostProcessNode;
    using T = FwdFrameLoopPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    // The default texts repeat the initialisers in the class (30, 1 and 0), so the fields and
    // their properties start out equal.
    static const Row kRows[] = {
            Row::Of(kFrameHistoryAttributes, Fwd::kFrameLoopPostProcessNodeParameters, &N::m_capturingEnabled),
            Row{kFrameHistoryAttributes, "Frame Buffer Size", "30"}.Keeps(&T::m_frameBufferSize),
            Row{kFrameHistoryAttributes, "Loop Mode", "1"}.Keeps(&T::m_loopMode).NumberedChoices(kLoopModes),
            Row{kFrameHistoryAttributes, "Capture Frame Skip", "0"}.Keeps(&T::m_captureFrameSkip),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFrameLoopPostProcessNode::~FwdFrameLoopPostProcessNode() { BindSceneNode(nullptr); }

void FwdFrameLoopPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FrameLoopPostProcessNode& node = OwnTarget(target, m_node);
    // The size is taken as an unsigned number (a negative one keeps 60
    // frames); a negative skip counts as none.
    node.m_bufferSize = uint32_t(m_frameBufferSize);
    // Only 1, "Mirror", sets the flag; 0 and an unlisted number such as 5 both give 0.
    node.m_pingPong = m_loopMode == 1 ? 1 : 0;
    // The clamp comes before the cast: -3 gives 0 here, while a bare cast would wrap to
    // 4294967293.
    node.m_frameSkip = uint32_t(std::max(m_captureFrameSkip, 0));
}

} // namespace Tessarine::FwdFX
