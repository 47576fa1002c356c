#include "v8/ScriptSocket.h"

#include "core/system/Socket.h"

#include <cstring>

namespace Tessarine::V8 {

namespace {
// The shared ports, never closed while the process runs.
std::vector<std::unique_ptr<Core::SocketServer>>& PortTable()
{
    static std::vector<std::unique_ptr<Core::SocketServer>> s_ports;
    return s_ports;
}
} // namespace

Core::SocketServer* ScriptSocket::FindOrOpenPort(int32_t port)
{
    if (port <= 0 || port > 65535) return nullptr;
    for (const std::unique_ptr<Core::SocketServer>& server : PortTable())
        if (server->GetPort() == port) return server.get();
    auto server = std::make_unique<Core::SocketServer>();
    if (!server->Listen(port, 0, nullptr, Core::Socket::kModeNonBlocking, true)) return nullptr;
    PortTable().push_back(std::move(server));
    return PortTable().back().get();
}

std::unique_ptr<ScriptSocket> ScriptSocket::Open(int32_t port)
{
    Core::SocketServer* server = FindOrOpenPort(port);
    if (!server) return nullptr;
    return std::unique_ptr<ScriptSocket>(new ScriptSocket(server));
}

int32_t ScriptSocket::Receive(int32_t count)
{
    if (!m_socket || count < 1 || count > kMaxReceiveCount) return 0;
    if (m_buffer.size() < size_t(m_length) + size_t(count)) m_buffer.resize(size_t(m_length) + size_t(count));
    const int received = m_socket->ReceiveFrom(m_buffer.data() + m_length, count);
    if (received <= 0) return 0;
    m_length += uint32_t(received);
    return received;
}

void ScriptSocket::Consume(uint32_t count)
{
    if (count > m_length) count = m_length;
    if (count == 0) return;
    std::memmove(m_buffer.data(), m_buffer.data() + count, m_length - count);
    m_length -= count;
}

} // namespace Tessarine::V8
