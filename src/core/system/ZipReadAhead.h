#pragma once
// Reads chosen entries of an archive on a thread of its own, each decoded
// into a memory stream as CUnzipper reads it, so that their inflating
// overlaps other work of the thread that will ask for them (a player makes
// its render device while the entries its document names are read). The
// streams are handed over to that thread only: Take waits for the entry
// when it is not read yet. An entry that could not be read ahead is not
// given, and the caller reads it as it would have, with the same checks and
// the same records. Nothing here logs.

#include "core/system/Stream.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tessarine::Core {

class ZipReadAhead {
public:
    // Starts reading the named entries (names as the archive lists them,
    // with '\') of the archive at the path, with the password.
    ZipReadAhead(const std::string& archivePath, const std::string& password, std::vector<std::string> names);
    // Stops after the entry being read (the first is always read) and
    // frees what was not taken.
    ~ZipReadAhead();

    ZipReadAhead(const ZipReadAhead&) = delete;
    ZipReadAhead& operator=(const ZipReadAhead&) = delete;

    // The stream of the entry named so (without regard to case), owned by
    // the caller from then on, when it was read ahead with this password;
    // null otherwise, and for an entry already taken. The first call, for
    // whatever name, stops the reading after the entry being read (the
    // first is always read).
    MemStream* Take(const std::string& name, const std::string& password);
    // The same for a reader that reads the stream while it is still being
    // written (MemStream::GetFill): a large encrypted entry is handed over
    // as soon as its block begins to be written (the reader then learns from
    // the fill whether it came whole; encrypted says whether it is); other
    // entries once read, as Take hands them.
    MemStream* TakeFilling(const std::string& name, const std::string& password, bool& encrypted);

    // An entry whose read a quit request stopped, and how far it came.
    struct QuitStop {
        std::string name;
        uint64_t at = 0;
        uint64_t size = 0;
    };
    // Stops the reading after the entry being read (which a quit request
    // cuts short) and answers the entry a quit request stopped, if nobody
    // asked for it since.
    std::optional<QuitStop> Stop();

    // Entries named together hold at most this many bytes.
    static constexpr uint64_t kMaximumTotal = uint64_t(512) << 20;
    // The entries of the archive worth reading ahead for a document: files
    // of at least minimumSize bytes whose file name appears in the text
    // (without regard to case), in the archive's order, as many as
    // kMaximumTotal holds.
    static std::vector<std::string> NamedEntries(const std::string& archivePath, const std::string& text,
                                                 uint64_t minimumSize);

private:
    struct Item {
        std::string name;
        std::unique_ptr<MemStream> stream;
        // The stream was handed over while its block was being written, and
        // that read's answer once done.
        bool filling = false;
        bool encrypted = false;
        bool ok = false;
        bool done = false;
        std::optional<QuitStop> quit;
    };

    void Run();
    MemStream* TakeItem(const std::string& name, const std::string& password, bool filling, bool* encrypted);

    std::string m_path;
    std::string m_password;
    std::vector<Item> m_items;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Tessarine::Core
