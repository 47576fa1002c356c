/*
 * Logs one fixed line for each node type that cannot work on this platform, at most once in a
 * process. The enum value indexes both the table of texts and a parallel array of atomic flags,
 * which decides whether a call still logs.
 */
#include "fwd/render/NotAvailableNotice.h"

#include "core/system/LogMessage.h"

#include <atomic>

namespace Tessarine::Fwd {

namespace {

struct Notice {
    const char* m_source;
    const char* m_text;
};

// One line a node type, in the order of NotAvailableNode.
constexpr Notice kNotices[] = {
        {"Cameras\\HMDCameraNode",
         "VR Headset Camera: not available on Linux (no headset runtime); it draws as a plain camera from its own place"},
        {"Video\\VideoInSourceNode",
         "Video In Source: not available on Linux (no video capture runtime); the node passes no picture"},
        {"Video\\VideoNDISourceNode",
         "Video NDI Source: not available on Linux (no NDI runtime); the node passes no picture"},
        {"Input\\KinectSkeletonNode",
         "Kinect1 Skeleton: not available on Linux (no Kinect runtime); the skeleton is not drawn"},
        {"Input\\Kinect2SkeletonNode",
         "Kinect2 Skeleton: not available on Linux (no Kinect 2 runtime); the skeleton is not drawn"},
};
// A missing or surplus line stops the build; the order of the lines is not checked and must be
// kept by hand.
static_assert(sizeof(kNotices) / sizeof(kNotices[0]) == size_t(NotAvailableNode::Count));

// Static storage starts these flags at false.
std::atomic<bool> g_said[size_t(NotAvailableNode::Count)];

} // namespace

void SayNotAvailableOnce(NotAvailableNode node)
{
    const size_t index = size_t(node);
    // The range test comes first so that Count or a stray value never indexes the flags. The
    // exchange sets the flag and returns its old value in one step, so of several threads calling
    // together just one logs.
    if (index >= size_t(NotAvailableNode::Count) || g_said[index].exchange(true)) return;
    TESS_LOG(Core::LogLevel::Info, kNotices[index].m_source, "") << kNotices[index].m_text;
}

} // namespace Tessarine::Fwd
