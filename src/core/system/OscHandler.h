#pragma once
// The process-wide OSC receiver, as far as the value nodes use it: a table
// of registered addresses, each with the messages of the current frame
// (written by the receiving side) and of the last completed frame (read by
// the nodes); SwapBuffers, once per frame on the main thread, turns one
// into the other under the lock. The network side (sockets, packet
// decoding, sending) belongs to the networking subsystem and builds on this
// class; until it exists nothing creates a handler, m_instance stays null
// and the nodes take their "no handler" paths.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Tessarine::Core {

class OscHandler {
public:
    // One argument of a message: 32 bits of value and their type.
    struct Argument {
        uint32_t m_value;
        uint32_t m_type;
    };
    static constexpr uint32_t kInt32 = 0;
    static constexpr uint32_t kFloat = 1;

    static Argument Int(int32_t value) { return Argument{uint32_t(value), kInt32}; }
    static Argument Float(float value);

    // Stores itself as the process's handler (one at a time).
    OscHandler();
    ~OscHandler();
    OscHandler(const OscHandler&) = delete;
    OscHandler& operator=(const OscHandler&) = delete;

    static OscHandler* m_instance;

    // Reads and swaps do nothing until the receiving side has started.
    void SetActive(bool active);
    bool IsActive() const;

    // Adds the address with empty buffers unless it is registered already.
    void RegisterAddress(const char* address);
    bool IsAddressRegistered(const char* address) const;
    // The arguments of the last message at the address in the last
    // completed frame; false when inactive, unregistered or none arrived.
    bool GetLatestArguments(const char* address, std::vector<Argument>& out) const;
    // The last text received at the address in the last completed frame.
    bool GetLatestString(const char* address, std::string& out) const;

    // Receiving side (any thread): messages for unregistered addresses are
    // dropped.
    void ReceiveMessage(const char* address, const Argument* arguments, int32_t count);
    void ReceiveString(const char* address, const char* text);
    // Main thread, once per frame.
    void SwapBuffers();

private:
    struct Buffer {
        bool m_hasMessage = false;
        std::vector<Argument> m_arguments;
        bool m_hasText = false;
        std::string m_text;
    };
    struct Channel {
        Buffer m_buffers[2];
    };

    const Channel* Find(const char* address) const;

    mutable std::mutex m_lock;
    std::map<std::string, Channel> m_channels;
    int32_t m_writeIndex = 0;
    bool m_active = false;
};

} // namespace Tessarine::Core
