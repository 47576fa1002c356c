/*
 * Keeps a set of UDP connections, each with its own receive thread and a two-half sample buffer
 * per bone. SetBoneSample writes the back half, Publish makes it the front, and GetSample reads
 * the front. The manager owns the connections and its Update, run once per frame, first deletes
 * the failed ones and then publishes the others. The thread reports a failed connect through an
 * atomic flag, which is how Update learns of it.
 */
#include "core/system/EnlivenManager.h"

#include "core/system/MocapConnectionStart.h"

#include <cstring>
#include <vector>

namespace Tessarine::Core {

// ---------------------------------------------------------------- connection

EnlivenConnection::~EnlivenConnection() { Stop(); }

void EnlivenConnection::SetBoneSample(int32_t bone, const float position[3], const float rotation[3])
{
    if (bone < 0 || bone >= kNumBones) return;
    if (m_thread) m_thread->Lock();
    float* sample = m_samples[bone][1 - m_frontIndex];
    std::memcpy(sample, position, 3 * sizeof(float));
    std::memcpy(sample + 3, rotation, 3 * sizeof(float));
    if (m_thread) m_thread->Unlock();
}

// The pointer refers to the half that is in front now. After the next Publish that half is the
// back one and SetBoneSample writes into it, so fetch the pointer again after each Publish.
const float* EnlivenConnection::GetSample(int32_t bone) const
{
    static const float kZero[kFloatsPerSample] = {};
    if (bone < 0 || bone >= kNumBones) return kZero;
    return m_samples[bone][m_frontIndex];
}

void EnlivenConnection::Publish()
{
    if (m_thread) m_thread->Lock();
    const int32_t back = 1 - m_frontIndex;
    // Both halves must be equal before the flip, so that a bone not set in the next frame keeps
    // its latest value. With front 0, a write to bone 5 lands in half 1; the copy brings it to
    // half 0 as well, and half 1 becomes the front. If only bone 6 is then written, bone 5 is
    // still current in half 0.
    for (auto& bone : m_samples) std::memcpy(bone[m_frontIndex], bone[back], sizeof(bone[0]));
    m_frontIndex = back;
    if (m_thread) m_thread->Unlock();
}

bool EnlivenConnection::HasFailed() const { return !m_thread || m_thread->m_failed.load(); }

void EnlivenConnection::Stop() { StopMocapThread(m_thread); }

// ---------------------------------------------------------------- thread

EnlivenThread::EnlivenThread(EnlivenConnection* connection, const std::string& address, int32_t port)
    : m_connection(connection), m_address(address), m_port(port)
{
}

EnlivenThread::~EnlivenThread() { m_socket.Close(); }

void EnlivenThread::Run()
{
    if (!m_connected) {
        if (!m_socket.Connect(m_address, m_port, true)) {
            m_failed = true;
            return;
        }
        m_connected = true;
    }
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    // Each pass empties the socket, then waits briefly so that an idle stream does not spin the
    // thread. The stop request is seen only between passes.
    while (!IsStopRequested()) {
        // What arrives is not decoded: the stream's packet layout is unknown.
        while (m_socket.ReceiveFrom(buffer.data(), kReceiveBufferSize) > 0) ++m_packetsDrained;
        WaitForStopEvent(2);
    }
}

// ---------------------------------------------------------------- manager

EnlivenManager* EnlivenManager::m_instance = nullptr;

EnlivenManager::EnlivenManager() { m_instance = this; }

EnlivenManager::~EnlivenManager()
{
    for (EnlivenConnection* connection : m_connections) delete connection;
    m_connections.clear();
    if (m_instance == this) m_instance = nullptr;
}

bool EnlivenManager::Connect(const std::string& address, int32_t port)
{
    // A failed connection still matches here until Update drops it, whereas FindConnection passes
    // over it.
    for (const EnlivenConnection* connection : m_connections)
        if (connection->m_address == address && connection->m_port == port) return true;
    EnlivenConnection* connection = StartMocapConnection<EnlivenConnection, EnlivenThread>(address, port);
    if (!connection) return false;
    m_connections.push_back(connection);
    return true;
}

EnlivenConnection* EnlivenManager::FindConnection(const std::string& address, int32_t port) const
{
    for (EnlivenConnection* connection : m_connections)
        if (connection->m_address == address && connection->m_port == port && !connection->HasFailed())
            return connection;
    return nullptr;
}

void EnlivenManager::Update()
{
    for (size_t i = 0; i < m_connections.size();) {
        if (m_connections[i]->HasFailed()) {
            delete m_connections[i];
            // Erasing moves the next connection into slot i, so the index advances only when
            // nothing was removed.
            m_connections.erase(m_connections.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (EnlivenConnection* connection : m_connections) connection->Publish();
}

} // namespace Tessarine::Core
