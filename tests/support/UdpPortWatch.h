#pragma once
// Holds a loopback UDP port the system picks until a sender's datagrams
// reach it, so that a player started on that port afterwards finds the
// sender already sending. Released (reset) before the player starts.

#include "core/system/Socket.h"

#include <chrono>
#include <thread>

namespace TessTest {

struct UdpPortWatch {
    Tessarine::Core::SocketServer socket;
    bool Open() { return socket.Listen(0, 0, nullptr, 1, true); }
    int Port() { return socket.GetLocalPort(); }
    // True once a datagram arrived, false after 20 s of silence.
    bool SeesDatagrams()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char buffer[600];
        while (std::chrono::steady_clock::now() < deadline) {
            if (socket.ReceiveFrom(buffer, sizeof(buffer)) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

} // namespace TessTest
