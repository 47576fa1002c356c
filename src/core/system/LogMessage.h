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
//
// The levels have names (LogLevel::Info, Warning, Error). The everyday
// "check, log, give up" block is one line:
//
//   TESS_GUARD_FALSE(node, Error, kSource, "node != 0", "invalid node");
//
// is exactly
//
//   if (!(node)) { TESS_LOG(LogLevel::Error, kSource, "node != 0") << "invalid node"; return false; }
//
// TESS_GUARD_NULL returns nullptr, TESS_GUARD_VOID returns nothing and
// TESS_GUARD_RETURN(cond, value, ...) returns the value. The condition text
// is given as the record has always carried it; the message may stream
// several parts ("bad index " << index).

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessarine::Core {

struct LogLevel {
    static constexpr int Info = 0;
    static constexpr int Warning = 1;
    static constexpr int Error = 2; // written "ASSERT" by the fallback
};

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

#define TESS_GUARD_RETURN(cond, value, level, file, condition, ...)                          \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            TESS_LOG(::Tessarine::Core::LogLevel::level, (file), (condition)) << __VA_ARGS__; \
            return value;                                                                    \
        }                                                                                    \
    } while (0)
#define TESS_GUARD_FALSE(cond, level, file, condition, ...) \
    TESS_GUARD_RETURN(cond, false, level, file, condition, __VA_ARGS__)
#define TESS_GUARD_NULL(cond, level, file, condition, ...) \
    TESS_GUARD_RETURN(cond, nullptr, level, file, condition, __VA_ARGS__)
#define TESS_GUARD_VOID(cond, level, file, condition, ...) \
    TESS_GUARD_RETURN(cond, , level, file, condition, __VA_ARGS__)
