#pragma once
// The orientation sensors' side of the mocap sensor node: a process-wide
// record of up to 16 sensors' latest orientations in two halves, the pose
// captured as the initial one, and a recorder of the unselected half. No
// sensor driver exists here: nothing creates the manager by itself, its
// thread does no work, and the orientation query always answers "no data",
// so the sensor node keeps the identity.
//
// Recording file: four int32 (1, 16, 0, 0), the 16 initial-pose
// quaternions (x, y, z, w float32), then 16 quaternions per written frame.

#include "core/math/Quaternion.h"
#include "core/system/Thread.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class FileStream;

class MocapSensorThread : public Thread {
public:
    explicit MocapSensorThread(int32_t value) : m_value(value) {}
    ~MocapSensorThread() override { m_value = 0; }

    // No sensor driver: returns when asked to stop.
    void Run() override;

    int32_t m_value;
};

class MocapSensorManager {
public:
    static constexpr int32_t kNumSensors = 16;
    static constexpr int32_t kNumHalves = 2;

    MocapSensorManager();
    virtual ~MocapSensorManager();
    MocapSensorManager(const MocapSensorManager&) = delete;
    MocapSensorManager& operator=(const MocapSensorManager&) = delete;

    static MocapSensorManager* m_instance;

    // Closes an open recording; true without more when not active; else
    // creates the file with its header and the initial pose.
    bool StartRecording(const std::string& path);
    bool StopRecording();
    // While recording: the 16 orientations of the half not selected.
    void WriteFrame();
    // The identity, and false: no sensor reports.
    virtual bool GetSensorOrientation(int32_t sensor, Quaternion& q);

    int32_t m_active = 0;
    MocapSensorThread* m_thread = nullptr;
    Quaternion m_halves[kNumHalves][kNumSensors];
    Quaternion m_initialPose[kNumSensors];
    int32_t m_halfIndex = 0;
    FileStream* m_recording = nullptr;
    // Written by the sensor node's initial-pose operation.
    float m_poseState = 0.0f;

private:
    void CloseRecording();
};

} // namespace Tessarine::Core
