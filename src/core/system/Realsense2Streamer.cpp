/*
 * Receives depth images through a client library whose functions are looked up by name at run
 * time. Load must succeed before Connect, which creates a client, settles the port, takes a first
 * turn on the calling thread and then starts the stream's own thread. That thread repeats
 * ReceiveFrame, writing into the stream's buffer under the thread's lock. Streams call through the
 * shared function table, so they are stopped before the library is closed and the table cleared.
 */
#include "core/system/Realsense2Streamer.h"

#include "core/system/LogMessage.h"
#include "core/system/NotAvailableNotice.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace Tessarine::Core {

namespace {
const char* const kRealsense2StreamerSource = "System\\Realsense2Streamer";
const char* const kLibraryName = "SVS_Client.dll";
} // namespace

Realsense2Streamer* Realsense2Streamer::m_instance = nullptr;

const char* const Realsense2Streamer::kFunctionNames[kFunctionCount] = {
    "svs_create_client",         "svs_delete_client",         "svs_init",
    "svs_wait_for_frame",        "svs_get_stream_width",      "svs_get_stream_height",
    "svs_get_depth_pixel",       "svs_get_stream_intrinsics", "svs_get_stream_intrinsic_values",
    "svs_get_stream_timestamp",  "svs_find_servers",          "svs_get_server_host_name",
    "svs_get_server_ip",         "svs_get_server_port",       "svs_get_server_version",
    "svs_get_client_version",    "svs_get_stream_type",       "svs_get_depth_frame",
    "svs_get_depth_frame_pointer", "svs_send_server_command",
};

Realsense2Streamer::Realsense2Streamer() { m_instance = this; }

Realsense2Streamer::~Realsense2Streamer()
{
    Shutdown();
    if (m_instance == this) m_instance = nullptr;
}

bool Realsense2Streamer::Load()
{
    if (m_loaded) return true;
    // A handle left from an earlier try is used again, so a failed function lookup does not open
    // the library twice.
    if (!m_library) m_library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        SayNotAvailableOnce(NotAvailable::RealsenseStreams);
        return false;
    }
    void* library = m_library;
    return Load([library](const char* name) { return dlsym(library, name); });
}

bool Realsense2Streamer::Load(const Resolver& resolve)
{
    if (m_loaded) return true;
    void* found[kFunctionCount];
    // The names are all looked up before the table is touched, so one missing function leaves
    // m_functions as it was. An empty resolver counts as finding nothing.
    for (int32_t i = 0; i < kFunctionCount; ++i) found[i] = resolve ? resolve(kFunctionNames[i]) : nullptr;
    for (void* f : found)
        if (!f) return false;
    Realsense2StreamerFunctions& t = m_functions;
    // Casts to the type of the field it fills, so the number must be the function's place in
    // kFunctionNames: 10 is svs_find_servers.
    const auto set = [&found](auto& field, int32_t i) { field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(found[i]); };
    set(t.m_createClient, 0);
    set(t.m_deleteClient, 1);
    set(t.m_init, 2);
    set(t.m_waitForFrame, 3);
    set(t.m_getStreamWidth, 4);
    set(t.m_getStreamHeight, 5);
    t.m_getDepthPixel = found[6];
    t.m_getStreamIntrinsics = found[7];
    t.m_getStreamIntrinsicValues = found[8];
    t.m_getStreamTimestamp = found[9];
    set(t.m_findServers, 10);
    set(t.m_getServerHostName, 11);
    set(t.m_getServerIp, 12);
    set(t.m_getServerPort, 13);
    t.m_getServerVersion = found[14];
    t.m_getClientVersion = found[15];
    set(t.m_getStreamType, 16);
    set(t.m_getDepthFrame, 17);
    t.m_getDepthFramePointer = found[18];
    t.m_sendServerCommand = found[19];
    m_loaded = true;
    return true;
}

int32_t Realsense2Streamer::FindStream(int32_t port) const
{
    for (size_t i = 0; i < m_streams.size(); ++i)
        if (m_streams[i]->m_port == port) return int32_t(i);
    return -1;
}

Realsense2Stream* Realsense2Streamer::GetStream(uint32_t index)
{
    return index < m_streams.size() ? m_streams[index].get() : nullptr;
}

bool Realsense2Streamer::Connect(int32_t port)
{
    if (!m_loaded) return false;
    // Streams are stored under their real port, never 0, so a request for port 0 goes on to
    // discovery.
    if (FindStream(port) >= 0) return true;
    const Realsense2StreamerFunctions& f = m_functions;
    auto stream = std::make_unique<Realsense2Stream>();
    stream->m_client = f.m_createClient();
    if (!stream->m_client) return false;
    if (port == 0) {
        const uint16_t servers = f.m_findServers(stream->m_client);
        for (uint16_t i = 0; i < servers; ++i) {
            const char* host = f.m_getServerHostName(stream->m_client, i);
            const char* ip = f.m_getServerIp(stream->m_client, i);
            TESS_LOG(LogLevel::Info, kRealsense2StreamerSource, "")
                << "Realsense Streamer: Found Server: " << host << "; IP: " << ip << ", port "
                << uint32_t(f.m_getServerPort(stream->m_client, i));
        }
        // Only the first server counts: with servers on ports 4000 and 4001, the port becomes
        // 4000. A second Connect(0) then finds 4000 in use, gives up its new client and answers
        // true.
        const int32_t first = servers > 0 ? f.m_getServerPort(stream->m_client, 0) : 0;
        if (first != 0 && FindStream(first) >= 0) {
            StopStream(*stream);
            return true;
        }
        if (first == 0) {
            StopStream(*stream);
            return false;
        }
        port = first;
    }
    stream->m_port = port;
    stream->m_initialised = f.m_init(stream->m_client, port, 100) != 0;
    if (!stream->m_initialised) {
        StopStream(*stream);
        return false;
    }
    // The thread keeps references to the table and the stream. Moving the unique_ptr into
    // m_streams later does not move the stream itself, so they stay valid.
    auto* thread = new Realsense2StreamerThread(m_functions, *stream);
    stream->m_thread = thread;
    // The first frame sizes the buffer before the thread runs.
    thread->ReceiveFrame();
    if (!thread->Start()) {
        StopStream(*stream);
        return false;
    }
    m_streams.push_back(std::move(stream));
    return true;
}

// Also cleans up a half-made stream, since a null thread or client is skipped. The thread must be
// joined before the client is deleted, because ReceiveFrame uses that client.
void Realsense2Streamer::StopStream(Realsense2Stream& stream)
{
    if (stream.m_thread) {
        // The thread's waits end within kFrameWaitMs.
        stream.m_thread->RequestStop();
        stream.m_thread->Join();
        delete stream.m_thread;
        stream.m_thread = nullptr;
    }
    if (stream.m_client && m_functions.m_deleteClient) m_functions.m_deleteClient(stream.m_client);
    stream.m_client = nullptr;
    stream.m_buffer = {};
    stream.m_depth = nullptr;
}

void Realsense2Streamer::Disconnect(int32_t index)
{
    if (!m_loaded || index < 0 || size_t(index) >= m_streams.size()) return;
    StopStream(*m_streams[size_t(index)]);
    // Later streams move down one: after Disconnect(1) the stream at 2 is at 1. Pointers to the
    // remaining streams stay valid.
    m_streams.erase(m_streams.begin() + index);
}

void Realsense2Streamer::Shutdown()
{
    for (auto& stream : m_streams) StopStream(*stream);
    m_streams.clear();
    if (m_library) dlclose(m_library);
    m_library = nullptr;
    m_loaded = false;
    m_functions = {};
}

void Realsense2StreamerThread::ReceiveFrame()
{
    // The wait comes before the lock, so a reader is not held up while no frame arrives.
    m_functions.m_waitForFrame(m_stream.m_client, Realsense2Streamer::kFrameWaitMs);
    if (m_functions.m_getStreamType(m_stream.m_client) != 1) return;
    Lock();
    const uint32_t width = m_functions.m_getStreamWidth(m_stream.m_client);
    const uint32_t height = m_functions.m_getStreamHeight(m_stream.m_client);
    // A new size replaces the buffer, so m_depth may be used only under the lock. 640 x 480 gives
    // 1,228,800 bytes; a zero side leaves the buffer empty and m_depth null, and nothing is
    // copied.
    if (width != m_stream.m_width || height != m_stream.m_height) {
        m_stream.m_buffer = {};
        m_stream.m_width = width;
        m_stream.m_height = height;
        if (width && height) m_stream.m_buffer.assign(size_t(width) * height * 4, 0xFF);
        m_stream.m_depth = m_stream.m_buffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_stream.m_buffer.data());
    }
    if (width && height && !m_stream.m_buffer.empty()) {
        m_functions.m_getDepthFrame(m_stream.m_client, m_stream.m_buffer.data(), uint32_t(m_stream.m_buffer.size()));
        m_stream.m_newFrame = true;
    }
    Unlock();
}

void Realsense2StreamerThread::Run()
{
    // The stop flag is read once a turn, so a stop takes effect after the turn in progress and its
    // sleep.
    while (!IsStopRequested()) {
        ReceiveFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace Tessarine::Core
