/*
 * Writes the header, initial pose and frames of one recording, holding the sensor thread's lock
 * around each operation. StartRecording replaces whatever recording is open, WriteFrame appends to
 * it, and StopRecording or the destructor ends it. Without a thread the same calls run unlocked.
 */
#include "core/system/MocapSensorManager.h"

#include "core/system/FileStream.h"

namespace Tessarine::Core {

void MocapSensorThread::Run()
{
    while (!IsStopRequested()) WaitForStopEvent(Thread::kInfinite);
}

MocapSensorManager* MocapSensorManager::m_instance = nullptr;

MocapSensorManager::MocapSensorManager() { m_instance = this; }

MocapSensorManager::~MocapSensorManager()
{
    // Comes before the thread is deleted, since StopRecording locks through m_thread.
    StopRecording();
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->Join();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_instance == this) m_instance = nullptr;
}

void MocapSensorManager::CloseRecording()
{
    if (!m_recording) return;
    m_recording->Close();
    delete m_recording;
    m_recording = nullptr;
}

bool MocapSensorManager::StartRecording(const std::string& path)
{
    if (m_thread) m_thread->Lock();
    CloseRecording();
    bool ok = true;
    if (m_active) {
        auto* stream = new FileStream();
        const int32_t header[4] = {1, kNumSensors, 0, 0};
        if (stream->Create(path, true, false) && stream->Write(header, sizeof(header)) == sizeof(header) &&
            stream->Write(m_initialPose, sizeof(m_initialPose)) == sizeof(m_initialPose)) {
            // The stream is stored only once header and pose are written whole, so WriteFrame
            // never appends to a file that lacks them.
            m_recording = stream;
        } else {
            stream->Close();
            delete stream;
            ok = false;
        }
    }
    if (m_thread) m_thread->Unlock();
    return ok;
}

bool MocapSensorManager::StopRecording()
{
    if (m_thread) m_thread->Lock();
    CloseRecording();
    if (m_thread) m_thread->Unlock();
    return true;
}

void MocapSensorManager::WriteFrame()
{
    if (m_thread) m_thread->Lock();
    if (m_recording) {
        // Index 0 writes half 1; any other index writes half 0.
        const Quaternion* half = m_halves[m_halfIndex == 0 ? 1 : 0];
        m_recording->Write(half, sizeof(Quaternion) * kNumSensors);
    }
    if (m_thread) m_thread->Unlock();
}

bool MocapSensorManager::GetSensorOrientation(int32_t, Quaternion& q)
{
    q = Quaternion(0, 0, 0, 1);
    return false;
}

} // namespace Tessarine::Core
