#pragma once
// Bounds the log records of a fault that a sender can repeat at will (a
// malformed datagram, a refused file name, a refused connection): the
// first few occurrences are written, later ones are counted, and at most
// one record a second carries the count kept quiet since the record
// before. One limiter serves one kind of fault of one listener, whoever
// sends it, so however many peers or source ports take turns the log grows
// by at most kSaidFirst + 1 records a second per kind.
//
//   uint64_t quiet = 0;
//   if (m_refusals.Admit(quiet))
//       TESS_LOG(1, kSource, "") << "refusing ..." << LogRateLimit::QuietText(quiet);
//   ...
//   if (m_refusals.TakeQuiet(quiet))     // once a frame
//       TESS_LOG(1, kSource, "") << quiet << " more refusals since the last record";
//
// Text a peer chose is quoted through QuotePeerText: a short prefix with
// control and non-ASCII bytes escaped, and its full length when cut.
// Any thread.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace Tessarine::Core {

class LogRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kSaidFirst = 10;
    static constexpr size_t kQuotedPrefix = 64;

    explicit LogRateLimit(uint32_t saidFirst = kSaidFirst, Clock::duration period = std::chrono::seconds(1))
        : m_saidFirst(saidFirst), m_period(period)
    {
    }

    // Counts one occurrence. True when it is to be written; quiet is then
    // the number of occurrences kept quiet since the last written one.
    bool Admit(uint64_t& quiet) { return Admit(Clock::now(), quiet); }
    bool Admit(Clock::time_point now, uint64_t& quiet);
    // True when occurrences were kept quiet and the period has passed since
    // the last written one, with their number in quiet: the owner writes
    // the count then (once a frame, say), so a flood that stopped is still
    // told. Counts as a written record.
    bool TakeQuiet(Clock::time_point now, uint64_t& quiet);
    bool TakeQuiet(uint64_t& quiet) { return TakeQuiet(Clock::now(), quiet); }
    // Forgets every occurrence (a listener that starts again).
    void Reset();

    uint64_t GetCount() const;
    uint64_t GetWritten() const;

    // " (and N more since the last record)" for N above 0, else "".
    static std::string QuietText(uint64_t quiet);

private:
    mutable std::mutex m_mutex;
    uint32_t m_saidFirst;
    Clock::duration m_period;
    uint64_t m_count = 0;
    uint64_t m_written = 0;
    uint64_t m_quiet = 0;
    Clock::time_point m_lastWritten{};
};

// The text in double quotes, at most `prefix` bytes of it, with quotes,
// control and non-ASCII bytes written \xNN; a cut text ends
// with "..." and its length in bytes after the closing quote.
std::string QuotePeerText(std::string_view text, size_t prefix = LogRateLimit::kQuotedPrefix);

} // namespace Tessarine::Core
