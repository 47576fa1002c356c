// Fuzz target: one input read as each kind of sensor recording: a depth
// stream (".kinect"), a skeleton recording (".kskel"), a Perception Neuron
// stream (".pnmocap") and a facial data recording (".frecord").

#include "MemoryInput.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/MocapStreamRecording.h"
#include "fwd/input/KinectSkeletonRecording.h"
#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto depth = std::make_unique<Tessarine::Core::MemStream>();
    OpenCopy(*depth, data, size);
    Tessarine::Fwd::KinectStream stream;
    if (stream.Read(std::move(depth))) {
        // The worker's decode of each frame (up to 64) into plain memory
        // standing in for a slot's mapped textures, for images of at most
        // 65,536 pixels.
        const uint64_t colourPixels = uint64_t(stream.GetColourWidth()) * stream.GetColourHeight();
        const uint64_t depthPixels = uint64_t(stream.GetDepthWidth()) * stream.GetDepthHeight();
        if (colourPixels <= 65536 && depthPixels <= 65536) {
            stream.PrepareDecoding();
            std::vector<uint8_t> colour(colourPixels * 4), depthImage(depthPixels * 2);
            Tessarine::Fwd::KinectStreamCacheFrame slot;
            slot.m_colourMemory = colour.data();
            slot.m_colourPitch = stream.GetColourWidth() * 4;
            slot.m_depthMemory = depthImage.data();
            slot.m_depthPitch = stream.GetDepthWidth() * 2;
            std::vector<float> depthFloats(depthPixels);
            std::vector<uint16_t> samples(depthPixels);
            const uint32_t cw = stream.GetColourWidth(), ch = stream.GetColourHeight();
            const uint32_t dw = stream.GetDepthWidth(), dh = stream.GetDepthHeight();
            for (int32_t frame = 0; frame < std::min(stream.GetFrameCount(), 64); ++frame) {
                if (!stream.DecodeFrame(&slot, frame)) continue;
                // The writers' clipping of what was read, on images of any
                // pair of sizes the header allows.
                for (size_t i = 0; i < depthPixels; ++i) {
                    uint16_t sample;
                    std::memcpy(&sample, depthImage.data() + i * 2, 2);
                    depthFloats[i] = float(sample) / 32767.0f;
                }
                Tessarine::Fwd::ClipKinectFrameToColour(colour.data(), cw, ch, depthFloats.data(), dw, dh,
                                                        samples.data());
                Tessarine::Fwd::ClipKinectFrameToDepth(colour.data(), cw, ch, samples.data(), dw, dh, 0.1f, 0.9f);
            }
            slot.m_colourMemory = slot.m_depthMemory = nullptr;
        }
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
