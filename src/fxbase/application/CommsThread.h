#pragma once
// The remote-control server's worker: opens the server, then ticks the
// manager every 10 ms (accept, receive, drop, move) until asked to stop.

#include "core/system/Thread.h"

namespace Tessarine::FXBase {

class CommsManager;

class CommsThread : public Core::Thread {
public:
    static constexpr uint32_t kTickMilliseconds = 10;

    CommsThread(CommsManager* manager, void* window) : m_manager(manager), m_window(window) {}
    ~CommsThread() override = default;

    void Run() override;

private:
    CommsManager* m_manager;
    void* m_window;
};

} // namespace Tessarine::FXBase
