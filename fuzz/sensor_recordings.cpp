// Fuzz target: one input read as each kind of sensor recording: a depth
// stream (".kinect"), a skeleton recording (".kskel"), a Perception Neuron
// stream (".pnmocap") and a facial data recording (".frecord").

#include "MemoryInput.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/MocapStreamRecording.h"
#include "fwd/KinectSkeletonRecording.h"
#include "fwd/KinectStream.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto depth = std::make_unique<Tessarine::Core::MemStream>();
    OpenCopy(*depth, data, size);
    Tessarine::Fwd::KinectStream stream;
    if (stream.Read(std::move(depth))) {
        uint64_t total = 0;
        for (const Tessarine::Fwd::KinectStreamIndexEntry& entry : stream.GetIndex())
            total += entry.m_colourLength + entry.m_depthLength;
        (void)total;
    }

    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::Fwd::KinectSkeletonRecording skeleton;
    if (skeleton.Read(input) && skeleton.GetNumRecords() > 0)
        (void)skeleton.GetRecord(skeleton.GetNumRecords() - 1)[Tessarine::Fwd::KinectSkeletonRecording::kRecordSize - 1];

    input.Seek(0, Tessarine::Core::Stream::SeekSet);
    Tessarine::Core::MocapStreamRecording mocap;
    if (mocap.Read(input)) (void)mocap.GetDuration();

    input.Seek(0, Tessarine::Core::Stream::SeekSet);
    Tessarine::Core::FacialRecordingData facial;
    if (facial.Read(input) && facial.GetNumRecords() > 0)
        (void)facial.GetRecord(facial.GetNumRecords() - 1)[Tessarine::Core::FacialRecordingData::kRecordSize - 1];
    return 0;
}
