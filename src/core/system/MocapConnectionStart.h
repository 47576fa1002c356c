#pragma once
// What the mocap stream managers share about a connection's thread: making
// a connection with its thread and starting it, and stopping a thread.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

// A new connection whose thread (made from the connection, address and
// port) has started, address and port stored; null (nothing left) when the
// thread cannot start.
template <class Connection, class ConnectionThread>
Connection* StartMocapConnection(const std::string& address, int32_t port)
{
    auto* connection = new Connection();
    auto* thread = new ConnectionThread(connection, address, port);
    connection->m_thread = thread;
    if (!thread->Start()) {
        connection->m_thread = nullptr;
        delete thread;
        delete connection;
        return nullptr;
    }
    connection->m_address = address;
    connection->m_port = port;
    return connection;
}

// Asks the thread to stop, waits for it and deletes it.
template <class ConnectionThread> void StopMocapThread(ConnectionThread*& thread)
{
    if (!thread) return;
    thread->RequestStop();
    thread->Join();
    delete thread;
    thread = nullptr;
}

} // namespace Tessarine::Core
