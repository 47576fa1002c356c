/*
 * Runs one encoder child process and keeps its exit code, where -1 means that it gave none by
 * itself.
 */
#include "video/VideoEncoderProcess.h"

#include "core/system/LogMessage.h"

namespace Tessarine::TessarineVideo {

namespace {
constexpr const char* kSource = "VideoEncoderProcess";
}

bool VideoEncoderProcess::Start(const std::string& program, const std::string& mappingName)
{
    int error = 0;
    m_exitCode = -1;
    TESS_GUARD_FALSE(m_process.Start(program, mappingName, &error), Warning, kSource, "",
                     "Couldn't start process " << error);
    return true;
}

bool VideoEncoderProcess::HasEnded()
{
    // A wait of 0 ms only polls, and collects the exit code once the process has ended.
    return !m_process.IsRunning() || m_process.Wait(0, &m_exitCode);
}

bool VideoEncoderProcess::WaitForExit(uint32_t milliseconds)
{
    if (!m_process.IsRunning()) return false;
    if (m_process.Wait(milliseconds, &m_exitCode)) return true;
    TESS_LOG(Core::LogLevel::Warning, kSource, "") << "encoder did not end within " << milliseconds
                                                  << " ms; ending it";
    m_process.End();
    // Reset after the forced end, so GetExitCode reports a code only for an encoder that finished
    // alone.
    m_exitCode = -1;
    return false;
}

} // namespace Tessarine::TessarineVideo
