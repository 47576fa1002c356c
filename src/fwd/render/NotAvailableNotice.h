#pragma once
// Node types whose device or runtime this platform lacks: each says so once
// a process, the first time one of its nodes plays and finds it missing.

namespace Tessarine::Fwd {

enum class NotAvailableNode {
    HeadsetCamera,
    VideoIn,
    NdiSource,
    KinectSkeleton,
    Kinect2Skeleton,
    Count,
};

// Logs the node type's line (level Info) the first time; later calls say
// nothing. Safe from any thread.
void SayNotAvailableOnce(NotAvailableNode node);

} // namespace Tessarine::Fwd
