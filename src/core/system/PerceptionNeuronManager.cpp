/*
 * Moves skeleton frames from a capture client's threads to main-thread readers through a two-half
 * sample array. Connect starts a connection whose thread opens the socket and registers
 * FrameCallback; that callback settles the float layout and passes complete frames to OnFrame,
 * which fills the back half until Update calls Publish. The thread object's lock guards both the
 * samples and the recording fields, so it is taken only while a thread exists. A recording is fed
 * from OnFrame, but its stream belongs to the manager, which detaches it from the connection
 * before closing it.
 */
#include "core/system/PerceptionNeuronManager.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/MocapConnectionStart.h"
#include "core/system/MocapStreamRecording.h"
#include "core/system/NotAvailableNotice.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\PerceptionNeuron";
// A recorded frame whose predecessor stands this much later is dropped.
constexpr double kRecordingSlack = 0.0125;

// Shared by the whole process: Connect reads it, and so do Run and the thread's destructor, so the
// client has to stay attached until the connection's thread is gone.
const PerceptionNeuronClient* g_client = nullptr;

void EmptyCalculationCallback(void*, void*, const uint8_t*, const float*) {}

// Copies the bytes out because the int32 fields at offsets 10 and 46 are not aligned to 4; reading
// them through a cast pointer would be undefined behaviour.
template <class T> T HeaderField(const uint8_t* header, uint32_t offset)
{
    T value;
    std::memcpy(&value, header + offset, sizeof(T));
    return value;
}

} // namespace

// ---------------------------------------------------------------- connection

PerceptionNeuronConnection::PerceptionNeuronConnection() = default;

PerceptionNeuronConnection::~PerceptionNeuronConnection() { Stop(); }

// With front index 0, half 1 is copied over half 0 and the index becomes 1, so both halves are
// equal and new frames go to half 0. The copy lets an avatar that gets no frame before the next
// call keep its latest pose instead of falling back to an older one.
void PerceptionNeuronConnection::Publish()
{
    if (m_thread) m_thread->Lock();
    const int32_t back = 1 - m_frontIndex;
    for (auto& avatar : m_samples)
        for (auto& bone : avatar) std::memcpy(bone[m_frontIndex], bone[back], sizeof(bone[0]));
    m_frontIndex = back;
    if (m_thread) m_thread->Unlock();
}

void PerceptionNeuronConnection::SetBoneSample(int32_t avatar, int32_t bone, const float position[3],
                                               const float rotation[3])
{
    if (avatar < 0 || avatar >= kNumAvatars || bone < 0 || bone >= kNumBones) return;
    if (m_thread) m_thread->Lock();
    float* sample = m_samples[avatar][bone][1 - m_frontIndex];
    std::memcpy(sample, position, 3 * sizeof(float));
    std::memcpy(sample + 3, rotation, 3 * sizeof(float));
    if (m_thread) m_thread->Unlock();
}

// The pointer leads into the present front half. After the next Publish that half is the back one,
// which frame callbacks overwrite, so callers should fetch it again instead of keeping it.
const float* PerceptionNeuronConnection::GetSample(int32_t avatar, int32_t bone) const
{
    static const float kZero[kFloatsPerSample] = {};
    if (avatar < 0 || avatar >= kNumAvatars || bone < 0 || bone >= kNumBones) return kZero;
    return m_samples[avatar][bone][m_frontIndex];
}

bool PerceptionNeuronConnection::HasFailed() const { return !m_thread || m_thread->m_failed.load(); }

void PerceptionNeuronConnection::Stop() { StopMocapThread(m_thread); }

// A count of 0 makes RecordFrame start the clock, so times run from the first recorded frame and
// not from this call.
void PerceptionNeuronConnection::StartRecording(FileStream* stream)
{
    if (m_thread) m_thread->Lock();
    m_recordingTarget = stream;
    m_recordedFrames = 0;
    m_lastRecordedTime = 0.0;
    if (m_thread) m_thread->Unlock();
}

// OnFrame holds the same lock while it records, so once this returns no callback is still writing
// to the stream and the caller can patch and close it.
int32_t PerceptionNeuronConnection::StopRecording()
{
    if (m_thread) m_thread->Lock();
    const int32_t frames = m_recordedFrames;
    m_recordingTarget = nullptr;
    m_recordedFrames = 0;
    m_recordingClock.Stop();
    if (m_thread) m_thread->Unlock();
    return frames;
}

void PerceptionNeuronConnection::OnFrame(const uint8_t* header, const float* data, int32_t floatsPerBone)
{
    const int32_t avatar = HeaderField<int32_t>(header, 10);
    // The avatar index is signed: only 0-7 name a slot.
    if (avatar < 0 || avatar >= kNumAvatars) return;
    if (m_thread) m_thread->Lock();
    const int32_t back = 1 - m_frontIndex;
    for (int32_t bone = 0; bone < kNumBones; ++bone) {
        float* sample = m_samples[avatar][bone][back];
        if (floatsPerBone == 6) {
            std::memcpy(sample, data + bone * 6, 6 * sizeof(float));
        } else {
            // Three floats per bone are rotation alone; the position is zeroed so that nothing
            // from an earlier sample remains.
            sample[0] = sample[1] = sample[2] = 0.0f;
            std::memcpy(sample + 3, data + bone * 3, 3 * sizeof(float));
        }
    }
    // Comes after the copy because RecordFrame reads the back half just filled, and inside the
    // lock because RecordFrame takes none itself.
    if (avatar == 0 && m_recordingTarget) RecordFrame();
    if (m_thread) m_thread->Unlock();
}

void PerceptionNeuronConnection::RecordFrame()
{
    if (m_recordedFrames == 0) m_recordingClock.Start();
    m_recordingClock.Sample();
    const double time = m_recordedFrames == 0 ? 0.0 : m_recordingClock.GetTotalSeconds();
    // With the last frame at 1.000 s, a time of 0.980 is dropped (1.000 > 0.9925), while 0.990 is
    // still written (1.000 < 1.0025).
    if (m_recordedFrames > 0 && m_lastRecordedTime > time + kRecordingSlack) return;
    float samples[kNumBones][kFloatsPerSample];
    const int32_t back = 1 - m_frontIndex;
    for (int32_t bone = 0; bone < kNumBones; ++bone)
        std::memcpy(samples[bone], m_samples[0][bone][back], sizeof(samples[bone]));
    if (!MocapStreamRecording::WriteFrame(*m_recordingTarget, samples, time)) {
        TESS_LOG(1, kSource, "") << "mocap recording write failed; recording stopped";
        // The frame count is left alone, so StopRecording still reports the frames written before
        // the failure.
        m_recordingTarget = nullptr;
        return;
    }
    m_lastRecordedTime = time;
    ++m_recordedFrames;
}

// ---------------------------------------------------------------- thread

PerceptionNeuronThread::PerceptionNeuronThread(PerceptionNeuronConnection* connection, const std::string& address,
                                               int32_t port)
    : m_connection(connection), m_address(address), m_port(port)
{
}

PerceptionNeuronThread::~PerceptionNeuronThread()
{
    // The owner has joined the thread; closing stops the client's callbacks.
    if (m_socket && g_client && g_client->closeSocket) g_client->closeSocket(m_socket);
    m_socket = nullptr;
}

// Failure is passed on through m_failed, which Update polls by way of HasFailed. After a
// successful connect this thread merely waits for the stop request, as frames arrive on the
// client's own threads.
void PerceptionNeuronThread::Run()
{
    if (!m_socket) {
        const PerceptionNeuronClient* client = g_client;
        if (!client || !client->connectTo || m_address.size() > PerceptionNeuronConnection::kMaxAddressLength) {
            m_failed = true;
            return;
        }
        // Zero-filled and one byte longer than the longest accepted address, so the copied text is
        // terminated even at 255 characters.
        char buffer[PerceptionNeuronConnection::kMaxAddressLength + 1] = {};
        std::memcpy(buffer, m_address.data(), m_address.size());
        m_socket = client->connectTo(buffer, m_port);
        if (!m_socket) {
            m_failed = true;
            return;
        }
        if (client->registerFrameDataCallback) client->registerFrameDataCallback(this, &FrameCallback);
        if (client->registerCalculationDataCallback)
            client->registerCalculationDataCallback(this, &EmptyCalculationCallback);
    }
    while (!IsStopRequested()) WaitForStopEvent(2);
}

// The first frame fixes the layout for the connection's lifetime, even if that frame is itself too
// short. With a nonzero byte 8 a frame needs 59 * 6 = 354 floats, otherwise 59 * 3 = 177; shorter
// ones are counted and dropped before OnFrame could read past their data.
void PerceptionNeuronThread::FrameCallback(void* context, void*, const uint8_t* header, const float* data)
{
    auto* self = static_cast<PerceptionNeuronThread*>(context);
    if (!self || !header || !data || !self->m_connection) return;
    const int32_t dataCount = HeaderField<uint16_t>(header, 6);
    const int32_t frameIndex = HeaderField<int32_t>(header, 46);
    if (!self->m_formatDecided) {
        self->m_firstFrameIndex = frameIndex;
        self->m_firstDataCount = dataCount;
        self->m_floatsPerBone = header[8] ? 6 : 3;
        self->m_formatDecided = true;
    }
    self->m_latestFrameIndex = frameIndex;
    // A frame must carry every bone the samples are read from.
    if (dataCount < PerceptionNeuronConnection::kNumBones * self->m_floatsPerBone) {
        ++self->m_shortFrames;
        return;
    }
    self->m_connection->OnFrame(header, data, self->m_floatsPerBone);
}

// ---------------------------------------------------------------- manager

PerceptionNeuronManager* PerceptionNeuronManager::m_instance = nullptr;

PerceptionNeuronManager::PerceptionNeuronManager() { m_instance = this; }

// The recording ends first because its frame count is held by the connection. The instance pointer
// is cleared only if no later manager has replaced it.
PerceptionNeuronManager::~PerceptionNeuronManager()
{
    StopRecording();
    DeleteConnection();
    m_library = nullptr;
    if (m_instance == this) m_instance = nullptr;
}

void PerceptionNeuronManager::AttachClient(const PerceptionNeuronClient* client) { g_client = client; }

const PerceptionNeuronClient* PerceptionNeuronManager::GetClient() { return g_client; }

void PerceptionNeuronManager::DeleteConnection()
{
    if (!m_connection) return;
    m_connection->Stop();
    delete m_connection;
    m_connection = nullptr;
}

bool PerceptionNeuronManager::Connect(const std::string& address, int32_t port)
{
    ++m_connectAttempts;
    // Taken from the attached client the first time one is found, then kept until the manager is
    // destroyed.
    if (!m_library) m_library = g_client;
    if (!m_library) {
        SayNotAvailableOnce(NotAvailable::PerceptionNeuron);
        return false;
    }
    if (m_connection && m_connection->m_address == address && m_connection->m_port == port) return true;
    // Checked before DeleteConnection, so a refused address does not cost the connection already
    // running.
    TESS_GUARD_FALSE(address.size() <= PerceptionNeuronConnection::kMaxAddressLength, Warning, kSource, "",
                     "Perception Neuron server address longer than "
                             << PerceptionNeuronConnection::kMaxAddressLength << " characters refused");
    DeleteConnection();
    m_connection = StartMocapConnection<PerceptionNeuronConnection, PerceptionNeuronThread>(address, port);
    return m_connection != nullptr;
}

PerceptionNeuronConnection* PerceptionNeuronManager::FindConnection(const std::string& address, int32_t port) const
{
    if (m_connection && m_connection->m_address == address && m_connection->m_port == port) return m_connection;
    return nullptr;
}

void PerceptionNeuronManager::Update()
{
    if (!m_library || !m_connection) return;
    if (m_connection->HasFailed()) {
        // Must precede DeleteConnection, which would take the frame count with it.
        if (m_recordingStream) StopRecording();
        DeleteConnection();
        return;
    }
    m_connection->Publish();
}

// The header is written with a count of 0, which StopRecording patches later. The connection gets
// the stream only after that, so a frame from a callback cannot land ahead of the header.
bool PerceptionNeuronManager::StartRecording(const std::string& path)
{
    StopRecording();
    if (!m_connection) return true;
    auto* stream = new FileStream();
    if (!stream->Create(path, true, false) || !MocapStreamRecording::WriteHeader(*stream, 0)) {
        stream->Close();
        delete stream;
        TESS_LOG(1, kSource, "") << "cannot create the mocap recording " << path;
        return false;
    }
    m_recordingStream = stream;
    m_connection->StartRecording(stream);
    return true;
}

bool PerceptionNeuronManager::StopRecording()
{
    if (!m_recordingStream) return true;
    const int32_t frames = m_connection ? m_connection->StopRecording() : 0;
    MocapStreamRecording::PatchFrameCount(*m_recordingStream, frames);
    m_recordingStream->Close();
    delete m_recordingStream;
    m_recordingStream = nullptr;
    return true;
}

} // namespace Tessarine::Core
