/*
 * Holds a table of fixed warning texts and a parallel array of flags, both indexed by the
 * NotAvailable value. Logging sets an entry's flag and stays silent if it was set already, while
 * reading a text leaves the flags alone. Clearing the flags lets the entries be logged again.
 */
#include "core/system/NotAvailableNotice.h"

#include "core/system/LogMessage.h"

#include <atomic>

namespace Tessarine::Core {

namespace {

// Both pointers refer to string literals, so a text handed out by NotAvailableText stays valid for
// the life of the program.
struct Notice {
    // Passed to the log as the message's source. It doesn't identify an entry: the two
    // command-line options share one.
    const char* m_source;
    const char* m_text;
};

// One line an entry, in the order of NotAvailable.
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
        {"Cameras\\NCAMCameraNode",
         "Hardware Tracking Camera: not available on Linux (no camera-tracking runtime); it draws as a plain camera "
         "from its own place, without tracked video"},
        {"System\\KinectManager",
         "Kinect: not available on Linux (no Kinect runtime); the project's Kinect cameras deliver nothing"},
        {"System\\Kinect2Manager",
         "Kinect 2: not available on Linux (no Kinect 2 runtime); the project's Kinect 2 cameras deliver nothing"},
        {"System\\RealsenseManager",
         "RealSense: not available on Linux (no RealSense runtime); the project's RealSense cameras deliver nothing"},
        {"System\\Realsense2Streamer",
         "RealSense network streams: not available on Linux (no RealSense streaming runtime); the streams deliver "
         "nothing"},
        {"DirectShowHandler",
         "DirectShow: not available on Linux (no video capture runtime); the project's video-in device passes no "
         "picture"},
        {"MediaFoundationHandler",
         "MediaFoundation: not available on Linux (no video capture runtime); the project's video-in device passes no "
         "picture"},
        {"NDIHandler", "NDI Sender: not available on Linux (no NDI runtime); the frames are not sent"},
        {"System\\PerceptionNeuron",
         "Perception Neuron: not available on Linux (no motion-capture client runtime); its skeletons are not driven"},
        {"Application\\Application",
         "+ncamserver: not available on Linux (no camera-tracking runtime); the option is ignored"},
        {"Application\\Application",
         "+directshowdevice: not available on Linux (no video capture runtime); the option is ignored"},
};
// Checks the number of entries, not their order. Two swapped rows would still compile and log each
// other's text, so a new enumerator needs its row at the same position.
static_assert(sizeof(kNotices) / sizeof(kNotices[0]) == size_t(NotAvailable::Count));

// Static storage starts out zeroed, so no entry counts as said at startup.
std::atomic<bool> g_said[size_t(NotAvailable::Count)];

} // namespace

void SayNotAvailableOnce(NotAvailable what)
{
    const size_t index = size_t(what);
    // The range test must come first, since it keeps an index such as Count from reaching g_said.
    // exchange returns the previous value and sets the flag in one step, so when several threads
    // ask at once, one of them sees false and goes on to log. The flag is set before the line is
    // written, so another caller may return before the text appears.
    if (index >= size_t(NotAvailable::Count) || g_said[index].exchange(true)) return;
    TESS_LOG(LogLevel::Warning, kNotices[index].m_source, "") << kNotices[index].m_text;
}

const char* NotAvailableText(NotAvailable what)
{
    const size_t index = size_t(what);
    // A value outside the table yields an empty string, not null, so callers can use the result
    // without a check.
    return index < size_t(NotAvailable::Count) ? kNotices[index].m_text : "";
}

void ForgetNotAvailableNotices()
{
    // Flags are cleared one by one, not as a single step, so a notice requested meanwhile may find
    // its own flag cleared or still set.
    for (std::atomic<bool>& said : g_said) said = false;
}

} // namespace Tessarine::Core
