#pragma once
// The engine's one log channel: a short-lived record into which the caller
// streams its message; the record emits itself when the statement ends.
//
//   TESS_LOG(2, "System\\ZipUtils", "false") << "unable to open zipFile: " << path;
//
// Emitting offers the record to the registered callbacks in registration
// order until one takes it; when none does, a fixed-format line goes to the
// debugger output (level 0 "%s\n", 1 "%s(%d): WARNING: %s\n",
// 2 "%s(%d): ASSERT: %s\n", other levels nothing).

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessarine::Core {

// Takes (level, source file, line, condition, message); true takes the record.
using LogCallback = bool (*)(int level, const std::string& file, int line,
                             const std::string& condition, const std::string& message);

// A light text stream: the insertion operators the engine's log messages use.
class LogStream {
public:
    LogStream& operator<<(const std::string& s) { m_text += s; return *this; }
    LogStream& operator<<(std::string_view s) { m_text.append(s.data(), s.size()); return *this; }
    LogStream& operator<<(const char* s) { m_text += s ? s : "(null)"; return *this; }
    LogStream& operator<<(char c) { m_text += c; return *this; }
    LogStream& operator<<(bool b) { m_text += b ? '1' : '0'; return *this; }
    LogStream& operator<<(int v) { return AppendSigned(v); }
    LogStream& operator<<(long v) { return AppendSigned(v); }
    LogStream& operator<<(long long v) { return AppendSigned(v); }
    LogStream& operator<<(unsigned v) { return AppendUnsigned(v); }
    LogStream& operator<<(unsigned long v) { return AppendUnsigned(v); }
    LogStream& operator<<(unsigned long long v) { return AppendUnsigned(v); }
    LogStream& operator<<(short v) { return AppendSigned(v); }
    LogStream& operator<<(unsigned short v) { return AppendUnsigned(v); }
    LogStream& operator<<(float v) { return AppendFloat(double(v)); }
    LogStream& operator<<(double v) { return AppendFloat(v); }
    LogStream& operator<<(const void* p);

    const std::string& str() const { return m_text; }

private:
    LogStream& AppendSigned(long long v);
    LogStream& AppendUnsigned(unsigned long long v);
    LogStream& AppendFloat(double v); // like an ostream's default: 6 significant digits

    std::string m_text;
};

class LogMessage {
public:
    LogMessage(int level, const std::string& file, int line, const std::string& condition);
    ~LogMessage();

    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    LogStream& GetStream() { return m_message; }

private:
    int m_level;
    std::string m_file;
    std::string m_condition;
    int m_line;
    LogStream m_message;
};

// At most 256 entries; further registrations are dropped silently.
void RegisterLogCallback(LogCallback callback);
// Removes every entry equal to the callback, keeping the order of the rest.
void UnregisterLogCallback(LogCallback callback);
// Makes the callback the only entry.
void SetLogCallback(LogCallback callback);

} // namespace Tessarine::Core

#define TESS_LOG(level, file, condition) \
    ::Tessarine::Core::LogMessage((level), (file), __LINE__, (condition)).GetStream()

// An assertion that logs and carries on: level 2 with the expression as condition.
#define TESS_ASSERT(expr, file) \
    if (expr) {} else TESS_LOG(2, (file), #expr)
