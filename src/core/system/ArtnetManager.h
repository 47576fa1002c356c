#pragma once
// The Art-Net DMX receiver as envelopes see it: at most one exists at a
// time, named by m_instance (null while Art-Net is off), with an enabled
// flag and the DMX snapshot that envelopes read on the main thread without
// a lock. Universe u, channel c (0-based) lies at byte u * 512 + c.
//
// Only the snapshot side lives here; nothing in the engine fills it yet, and
// tests write it directly through GetDmxValues.

#include <cstdint>

namespace Tessarine::Core {

class ArtnetManager {
public:
    static constexpr uint32_t kNumUniverses = 64;
    static constexpr uint32_t kChannelsPerUniverse = 512;
    static constexpr uint32_t kDmxBufferSize = kNumUniverses * kChannelsPerUniverse; // 32,768

    // Zeroed snapshot, enabled; becomes the process's receiver.
    ArtnetManager();
    // Clears the process's receiver when it is this one.
    ~ArtnetManager();

    ArtnetManager(const ArtnetManager&) = delete;
    ArtnetManager& operator=(const ArtnetManager&) = delete;

    static ArtnetManager* GetInstance() { return m_instance; }

    // kDmxBufferSize bytes; never null.
    uint8_t* GetDmxValues() { return m_dmxValues; }
    const uint8_t* GetDmxValues() const { return m_dmxValues; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    static ArtnetManager* m_instance;

private:
    uint8_t* m_dmxValues;
    bool m_enabled = true;
};

} // namespace Tessarine::Core
