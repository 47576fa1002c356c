#pragma once
// Test helper: records every log record and everything written to the
// debugger output while it lives. Engine threads (a feed's receiver, a
// loader) may log while the test thread does: writes are serialised.

#include "core/system/LogMessage.h"
#include "platform/os/DebugOutput.h"

#include <mutex>
#include <string>
#include <vector>

namespace TessTest {

struct LogRecord {
    int level;
    std::string file;
    int line;
    std::string condition;
    std::string message;
};

class LogCapture {
public:
    // With takeRecords, the capture's callback takes each record (no
    // fallback line); without, it only watches.
    explicit LogCapture(bool takeRecords = false)
    {
        std::lock_guard<std::mutex> lock(s_lock());
        s_records().clear();
        s_output().clear();
        s_take() = takeRecords;
        Tessarine::Core::RegisterLogCallback(&Callback);
        m_previousSink = Tessarine::Platform::SetDebugOutputSink(&Sink);
    }
    ~LogCapture()
    {
        Tessarine::Core::UnregisterLogCallback(&Callback);
        Tessarine::Platform::SetDebugOutputSink(m_previousSink);
    }

    const std::vector<LogRecord>& Records() const { return s_records(); }
    const std::string& Output() const { return s_output(); }
    bool Contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(s_lock());
        for (const auto& r : s_records())
            if (r.message.find(text) != std::string::npos) return true;
        return false;
    }
    size_t Count(int level) const
    {
        std::lock_guard<std::mutex> lock(s_lock());
        size_t n = 0;
        for (const auto& r : s_records()) n += r.level == level;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(s_lock());
        s_records().clear();
        s_output().clear();
    }

private:
    static std::vector<LogRecord>& s_records() { static std::vector<LogRecord> r; return r; }
    static std::string& s_output() { static std::string o; return o; }
    static bool& s_take() { static bool t = false; return t; }
    static std::mutex& s_lock() { static std::mutex m; return m; }

    static bool Callback(int level, const std::string& file, int line, const std::string& condition,
                         const std::string& message)
    {
        std::lock_guard<std::mutex> lock(s_lock());
        s_records().push_back({level, file, line, condition, message});
        return s_take();
    }
    static void Sink(const char* text)
    {
        std::lock_guard<std::mutex> lock(s_lock());
        s_output() += text;
    }

    Tessarine::Platform::DebugOutputSink m_previousSink = nullptr;
};

} // namespace TessTest
