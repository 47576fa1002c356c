/*
 * Sets every stored orientation to the identity and registers an instance as the shared one when
 * none is registered yet.
 */
#include "core/system/MocapSensorThread.h"

namespace Tessarine::Core {

MocapSensorThread* MocapSensorThread::m_instance = nullptr;

MocapSensorThread::MocapSensorThread()
{
    for (auto& bank : m_banks)
        for (Quaternion& q : bank)
            q = Quaternion(0, 0, 0, 1);
    for (Quaternion& q : m_initialPose)
        q = Quaternion(0, 0, 0, 1);
    // A second instance leaves the first registered, and its destructor then leaves m_instance
    // alone.
    if (!m_instance)
        m_instance = this;
}

MocapSensorThread::~MocapSensorThread()
{
    if (m_instance == this)
        m_instance = nullptr;
}

bool MocapSensorThread::GetOrientation(Quaternion& q, int32_t)
{
    q = Quaternion(0, 0, 0, 1);
    return false;
}

} // namespace Tessarine::Core
