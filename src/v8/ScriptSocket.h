#pragma once
// The native side of a script's Socket object: a use of one shared,
// non-blocking UDP port and the bytes received through it that the script
// has not taken yet. Ports are opened once (on loopback unless the bind
// address says otherwise) and shared by every script socket that names
// them; they stay open while the process runs. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Core {
class SocketServer;
}

namespace Tessarine::V8 {

class ScriptSocket {
public:
    // The most bytes one receive asks for.
    static constexpr int32_t kMaxReceiveCount = 65536;

    // A socket on the shared port, opened on first use; null when the port
    // cannot be bound (or is 0 or out of range).
    static std::unique_ptr<ScriptSocket> Open(int32_t port);

    bool IsConnected() const { return m_socket != nullptr; }
    // Receives at most count bytes (1 to kMaxReceiveCount, else nothing)
    // after the held ones; the bytes received.
    int32_t Receive(int32_t count);
    // Removes the first count bytes (at most those held).
    void Consume(uint32_t count);
    const uint8_t* GetBytes() const { return m_buffer.data(); }
    uint32_t GetLength() const { return m_length; }

    // The bound port of the shared table, opened when missing; null when it
    // cannot be bound.
    static Core::SocketServer* FindOrOpenPort(int32_t port);

private:
    explicit ScriptSocket(Core::SocketServer* socket) : m_socket(socket) {}

    Core::SocketServer* m_socket = nullptr;
    std::vector<uint8_t> m_buffer;
    uint32_t m_length = 0;
};

} // namespace Tessarine::V8
