#pragma once
// The motion-capture sensor service (a seam: the input-device subsystem
// fills it from its sensors). One process-wide instance, null while the
// service is not running. This form has no sensors: orientation queries
// give the identity and report no data.

#include "core/math/Quaternion.h"

#include <cstdint>

namespace Tessarine::Core {

class MocapSensorThread {
public:
    static constexpr int32_t kNumSensors = 16;
    static constexpr int32_t kNumBanks = 2;

    MocapSensorThread();
    virtual ~MocapSensorThread();

    MocapSensorThread(const MocapSensorThread&) = delete;
    MocapSensorThread& operator=(const MocapSensorThread&) = delete;

    static MocapSensorThread* m_instance;

    // The latest orientation of a sensor into q (preset by the caller);
    // false when there is none.
    virtual bool GetOrientation(Quaternion& q, int32_t sensorId);

    int32_t m_currentBank = 0;
    Quaternion m_banks[kNumBanks][kNumSensors];
    Quaternion m_initialPose[kNumSensors];
    float m_poseState = 0.0f;
};

} // namespace Tessarine::Core
