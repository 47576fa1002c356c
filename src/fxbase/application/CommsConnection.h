#pragma once
// One peer of the remote-control server: its socket, the bytes received
// (gathered by the comms thread into `incoming`, reassembled on the main
// thread in `work`), and one sender per message of the comms protocol.
//
// Framing: an 8-byte header (int32 type, int32 payload length, little
// endian) and the payload. Texts travel with a closing 0 byte, numbers as
// little-endian 32-bit values. A header whose length is negative or can
// never fit the connection's buffer closes the connection; every handler
// reads inside its payload only and drops a message that ends early.
//
// All of it runs under the comms thread's lock (see CommsManager).

#include "core/renderer/ProfilerCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Socket;
}

namespace Tessarine::Platform {
class ByteReader;
}

namespace Tessarine::FXBase {

class Document;
class Layer;
class Node;
class Property;
class Resource;

enum CommsMessageType : int32_t {
    COMMS_PROPERTY_VALUE = 0,
    COMMS_NODE_LINKS = 1,
    COMMS_REQUEST_PROPERTY_VALUES = 2,
    COMMS_ADD_NODE = 3,
    COMMS_REMOVE_NODE = 4,
    COMMS_NODE_STATE = 5,
    COMMS_NODE_VISIBILITY = 6,
    COMMS_REQUEST_DOCUMENT_TIMES = 7,
    COMMS_DOCUMENT_TIMES = 8,
    COMMS_REQUEST_PROJECT = 9,
    COMMS_ADD_LAYER = 10,
    COMMS_LAYER_STATE = 11,
    COMMS_RESOURCE = 12,
    COMMS_REMOVE_RESOURCE = 13,
    COMMS_REQUEST_PROJECT_NAME = 14,
    COMMS_PROJECT_NAME = 15,
    COMMS_FILE = 16,
    COMMS_GOODBYE = 17,
    COMMS_SELECTION = 18,
    COMMS_HEARTBEAT = 19,
    COMMS_TRANSPORT = 20,
    COMMS_PROFILER_CAPTURE = 21,
    COMMS_PROFILING = 22,
};

// A growing little-endian payload.
class CommsWriter {
public:
    void WriteString(const std::string& text);
    void WriteInt(int32_t value);
    void WriteBool(bool value) { WriteInt(value ? 1 : 0); }
    void WriteFloat(float value);
    void WriteBytes(const void* data, size_t size);
    const uint8_t* GetData() const { return m_bytes.data(); }
    int32_t GetLength() const { return int32_t(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

class CommsConnection {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kDefaultBufferSize = 16 * 1024 * 1024;
    static constexpr int32_t kScratchSize = 65536;
    static constexpr int32_t kHeaderSize = 8;
    static constexpr uint32_t kMaxIdlePolls = 50000;
    static constexpr int32_t kMaxSendFileSize = 8 * 1024 * 1024;
    static constexpr int32_t kProfilerPayloadLimit = 65500;

    struct DocumentTimes {
        float m_time = 0.0f;
        float m_frameDuration = 0.0f;
        float m_third = 0.0f;
    };

    // Takes the socket (may be null: a connection that only reassembles).
    CommsConnection(Core::Socket* socket, const std::string& projectName, uint32_t bufferSize);
    ~CommsConnection();

    CommsConnection(const CommsConnection&) = delete;
    CommsConnection& operator=(const CommsConnection&) = delete;

    // --- comms thread ---------------------------------------------------
    // One non-blocking receive into the scratch buffer, of at most the
    // room left; false on a connection loss (closed is then set).
    bool Receive();
    // Appends the scratch bytes to incoming while they fit the buffer, and
    // follows the framing of the stream: when a byte last arrived and when
    // the message still unfinished began.
    void MoveScratch();
    // True while a message has begun to arrive and not yet ended, and it
    // began more than the limit ago.
    bool IsMessageOverdue(Clock::time_point now, Clock::duration limit) const;
    // How long nothing arrived (since the connection was made when nothing
    // ever did).
    Clock::duration GetSilence(Clock::time_point now) const { return now - m_lastReceived; }
    // Appends bytes directly (what Receive and MoveScratch do together).
    void AppendIncoming(const void* data, size_t size);
    // How many bytes the next receive may take: what the buffer of arrived
    // bytes still holds, at most the scratch buffer.
    int32_t GetReceiveRoom() const
    {
        const size_t held = m_incoming.size() + 1;
        return held < m_bufferSize ? int32_t(std::min<size_t>(m_bufferSize - held, size_t(kScratchSize))) : 0;
    }
    bool HasRoomToReceive() const { return GetReceiveRoom() > 0; }
    // Not read for want of room: the peer is not to blame for the time its
    // bytes wait in the socket (it is neither silent nor overdue meanwhile).
    void WaitForRoom(Clock::time_point now);
    // How long the connection has held its slot.
    Clock::duration GetHeldFor(Clock::time_point now) const { return now - m_admitted; }
    // True once the peer sent a message that changes the played document,
    // the transport or the profiling (requests, heartbeats and unknown
    // types do not count): such a peer is never asked to leave for a
    // newcomer.
    bool IsEditor() const { return m_editor; }
    // Asks the peer to leave once the message it is sending has arrived and
    // been handled; nothing more is read from it after that message.
    void AskToLeave(Clock::time_point now);
    bool IsLeaving() const { return m_leaving; }
    // True while the framing is inside a message.
    bool IsInMessage() const { return m_inMessage; }
    // A leaving peer whose last message was handled, or that was asked more
    // than the limit ago.
    bool HasLeft(Clock::time_point now, Clock::duration limit) const;

    // --- main thread ----------------------------------------------------
    // Dispatches the complete messages until the deadline (at least one),
    // takes in what arrived as far as the buffer holds it (the rest waits),
    // rotates the captures and sends a waiting capture.
    void ProcessPending(Clock::time_point deadline = Clock::time_point::max());
    void Dispatch(int32_t type, const uint8_t* payload, int32_t length);

    bool SendMessage(int32_t type, const void* payload, int32_t length);
    bool SendMessage(int32_t type, const CommsWriter& payload)
    {
        return SendMessage(type, payload.GetData(), payload.GetLength());
    }
    bool SendPropertyValue(Property* property);
    bool SendNodeLinks(Node* node);
    bool SendAddNode(Node* node);
    bool SendRemoveNode(Node* node);
    bool SendNodeState(Node* node);
    bool SendNodeVisibility(Node* node);
    bool SendRequestDocumentTimes();
    bool SendDocumentTimes();
    bool SendRequestProject();
    bool SendAddLayer(Layer* layer);
    bool SendLayerState(Layer* layer);
    bool SendResource(Resource* resource);
    bool SendRemoveResource(int32_t resourceId);
    bool SendRequestProjectName();
    bool SendProjectName();
    bool SendFile(const std::string& path);
    bool SendGoodbye();
    bool SendSelection(const std::string& selection);
    bool SendHeartbeat();
    bool SendTransport(double time, bool flagA, bool flagB);
    bool SendProfilerCapture(const Core::ProfilerCapture& capture);
    bool SendProfiling(bool on);
    bool SendNodePropertyValues(Node* node);
    bool SendAllPropertyValues();
    bool SendAllNodeLinks();
    bool SendProject();

    // Closes and forgets the socket.
    void CloseSocket();
    // Sends Goodbye, drops what the peer sent meanwhile (so that the close
    // does not reset the stream before Goodbye is read) and closes.
    void Leave();

    // Reads a 0-terminated text; fails the reader when no 0 byte remains.
    static bool ReadString(Platform::ByteReader& reader, std::string& text);

    // Where messages 12 and 16 put their files ("tessarine/received/" under
    // the user's data folder), with a closing slash.
    static std::string GetReceiveFolder();
    // The path below the receive folder that a received file name maps
    // to, or "" when the name is refused (empty, absolute, a drive, "..",
    // a folder, a name or path longer than the file system takes), with
    // the reason in refusal.
    static std::string MapReceivedPath(const std::string& path, const char** refusal = nullptr);

    std::string m_name;
    std::string m_projectName;
    std::string m_selection;
    int32_t m_transportTime = 0;
    bool m_transportFlagA = false;
    bool m_transportFlagB = false;
    bool m_transportPending = false;
    bool m_profilingRequested = false;
    int32_t m_port = 0;
    bool m_accepted = false;
    std::unique_ptr<Core::Socket> m_socket;
    std::vector<uint8_t> m_scratch;
    int32_t m_scratchLength = 0;
    // Grown on demand up to m_bufferSize.
    std::vector<uint8_t> m_incoming;
    std::vector<uint8_t> m_work;
    uint32_t m_bufferSize = kDefaultBufferSize;
    int32_t m_bytesReceived = 0;
    int32_t m_bytesSent = 0;
    int32_t m_closed = 0;
    uint32_t m_idlePolls = 0;
    bool m_peerTimesReceived = false;
    int32_t m_peerDocumentCount = 0;
    std::vector<DocumentTimes> m_peerDocumentTimes;
    Core::ProfilerCapture m_receivedCapture;
    Core::ProfilerCapture m_latestCapture;
    Core::ProfilerCapture m_outgoingCapture;

private:
    // Walks the received bytes through the headers and payloads of the
    // stream (the comms thread's view, ahead of the main thread's
    // reassembly).
    void FollowFraming(const uint8_t* data, size_t size, Clock::time_point now);

    Clock::time_point m_lastReceived = Clock::now();
    Clock::time_point m_admitted = m_lastReceived;
    Clock::time_point m_askedToLeave;
    bool m_leaving = false;
    bool m_editor = false;
    Clock::time_point m_messageBegan;
    bool m_inMessage = false;
    uint8_t m_header[kHeaderSize] = {};
    int32_t m_headerFill = 0;
    uint64_t m_payloadLeft = 0;

    // True when the peer closed its end of the stream.
    bool PeerHungUp() const;

    void HandlePropertyValue(Platform::ByteReader& reader);
    void HandleNodeLinks(Platform::ByteReader& reader);
    void HandleAddNode(Platform::ByteReader& reader);
    void HandleRemoveNode(Platform::ByteReader& reader);
    void HandleNodeState(Platform::ByteReader& reader);
    void HandleNodeVisibility(Platform::ByteReader& reader);
    void HandleDocumentTimes(Platform::ByteReader& reader);
    void HandleAddLayer(Platform::ByteReader& reader);
    void HandleLayerState(Platform::ByteReader& reader);
    void HandleResource(Platform::ByteReader& reader);
    void HandleRemoveResource(Platform::ByteReader& reader);
    void HandleFile(Platform::ByteReader& reader);
    void HandleProfilerCapture(Platform::ByteReader& reader);

    void WritePropertyValue(CommsWriter& writer, Property* property, bool withKeys);
};

} // namespace Tessarine::FXBase
