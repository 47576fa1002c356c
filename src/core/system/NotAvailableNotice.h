#pragma once
// The devices, runtimes, node types and options this platform lacks, in one
// table: each says so once a process, at warning level, the first time a
// project, a node or the command line asks for it. Every line reads
// "<what>: not available on Linux (no <runtime>); <what is done instead>".

namespace Tessarine::Core {

enum class NotAvailable {
    // Node types.
    HeadsetCamera,
    VideoIn,
    NdiSource,
    KinectSkeleton,
    Kinect2Skeleton,
    TrackingCamera,
    // Device kinds a project's settings or its nodes start.
    Kinect,
    Kinect2,
    Realsense,
    RealsenseStreams,
    DirectShow,
    MediaFoundation,
    NdiSender,
    PerceptionNeuron,
    // Command-line options.
    NcamServerOption,
    DirectShowDeviceOption,
    Count,
};

// Logs the entry's line (level Warning) the first time; later calls say
// nothing. Safe from any thread.
void SayNotAvailableOnce(NotAvailable what);

// The entry's line as it is logged.
const char* NotAvailableText(NotAvailable what);

// Every entry may be said again: for tests that play several cases in one
// process.
void ForgetNotAvailableNotices();

} // namespace Tessarine::Core
