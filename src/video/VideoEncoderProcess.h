#pragma once
// The encoder program an export streams its frames to: started with the
// shared-memory name as its only argument, and waited for with a limit; an
// encoder that does not end in time is ended and logged, so a hung encoder
// never holds the player.

#include "platform/os/SharedMemory.h"

#include <cstdint>
#include <string>

namespace Tessarine::TessarineVideo {

class VideoEncoderProcess {
public:
    static constexpr uint32_t kExitTimeoutMs = 60000;

    // False with the record "Couldn't start process " and the error number.
    bool Start(const std::string& program, const std::string& mappingName);
    bool IsRunning() const { return m_process.IsRunning(); }
    // True when the encoder has ended (collected, its exit code kept) or was
    // never started; never waits.
    bool HasEnded();
    // True when the encoder ended within the time; otherwise it is ended,
    // the wait is logged and the answer is false.
    bool WaitForExit(uint32_t milliseconds = kExitTimeoutMs);
    // The exit code of an encoder that ended by itself, -1 otherwise.
    int GetExitCode() const { return m_exitCode; }

private:
    Platform::ChildProcess m_process;
    int m_exitCode = -1;
};

} // namespace Tessarine::TessarineVideo
