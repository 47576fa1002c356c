#include "core/system/ZipReadAhead.h"

#include "core/system/StringUtils.h"
#include "core/system/Unzipper.h"

#include <utility>

namespace Tessarine::Core {

ZipReadAhead::ZipReadAhead(const std::string& archivePath, const std::string& password,
                           std::vector<std::string> names)
    : m_path(archivePath), m_password(password)
{
    m_items.reserve(names.size());
    for (std::string& name : names) {
        Item& item = m_items.emplace_back();
        item.name = std::move(name);
    }
    if (m_items.empty()) return;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (...) {
        // No thread: nothing is read ahead, every entry is read when asked.
        for (Item& item : m_items) item.done = true;
    }
}

ZipReadAhead::~ZipReadAhead()
{
    Stop();
    m_password.assign(m_password.size(), '\0');
}

std::optional<ZipReadAhead::QuitStop> ZipReadAhead::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    if (m_thread.joinable()) m_thread.join();
    for (Item& item : m_items)
        if (item.quit) return std::exchange(item.quit, std::nullopt);
    return std::nullopt;
}

void ZipReadAhead::Run()
{
    CUnzipper unzipper;
    const bool opened = unzipper.Open(m_path);
    unzipper.SetPassword(m_password);
    // The first entry is always read; each next one only while nobody has
    // asked yet.
    for (Item& item : m_items) {
        std::unique_ptr<MemStream> stream;
        Stream* read = nullptr;
        // A large encrypted entry is given as its block begins to be
        // written, to a reader that reads it as it is written.
        const auto started = [&](MemStream* filling, const CUnzipper::EntryInfo& entry) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                item.stream.reset(filling);
                item.filling = true;
                item.encrypted = entry.IsEncrypted();
            }
            m_ready.notify_all();
        };
        const bool ok = opened && unzipper.GotoEntry(item.name, false) && unzipper.ExtractEntryFilling(&read, started);
        if (ok && read) stream.reset(static_cast<MemStream*>(read));
        CUnzipper::EntryInfo info;
        std::optional<QuitStop> quit;
        if (!ok && unzipper.StoppedByQuit() && unzipper.GetEntryInfo(info))
            quit = QuitStop{item.name, unzipper.GetStoppedAt(), info.uncompressedSize};
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!item.filling) item.stream = std::move(stream);
            // A stream given while written is its reader's to say about.
            if (!item.filling || item.stream) item.quit = quit;
            item.ok = ok;
            item.done = true;
            stopping = m_stopping;
        }
        m_ready.notify_all();
        if (stopping) break;
    }
    // Entries left unread when stopped are given to nobody.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Item& item : m_items) item.done = true;
    m_ready.notify_all();
}

MemStream* ZipReadAhead::Take(const std::string& name, const std::string& password)
{
    return TakeItem(name, password, false, nullptr);
}

MemStream* ZipReadAhead::TakeFilling(const std::string& name, const std::string& password, bool& encrypted)
{
    return TakeItem(name, password, true, &encrypted);
}

MemStream* ZipReadAhead::TakeItem(const std::string& name, const std::string& password, bool filling,
                                  bool* encrypted)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The first question means the reading for which the entries were
    // wanted has begun: the thread stops after the entry it is on, and the
    // entries it has not reached are read when asked for, as ever. The
    // entries held ahead of their use stay few.
    m_stopping = true;
    if (password != m_password) return nullptr;
    for (Item& item : m_items) {
        if (CompareNoCase(item.name, name) != 0) continue;
        m_ready.wait(lock, [&] { return item.done || (filling && item.filling); });
        // Read again by the caller, who says where that read stopped.
        item.quit.reset();
        // A stream whose read failed is not given (but to the reader that
        // reads it as it is written, who learns so from its fill).
        if (item.done && !item.ok) item.stream.reset();
        if (encrypted) *encrypted = item.encrypted;
        return item.stream.release();
    }
    return nullptr;
}

std::vector<std::string> ZipReadAhead::NamedEntries(const std::string& archivePath, const std::string& text,
                                                    uint64_t minimumSize)
{
    std::vector<std::string> names;
    CUnzipper unzipper;
    if (!unzipper.Open(archivePath)) return names;
    const std::string lowerText = ToLower(text);
    uint64_t total = 0;
    CUnzipper::EntryInfo info;
    for (bool more = unzipper.GotoFirstEntry(); more; more = unzipper.GotoNextEntry()) {
        if (!unzipper.GetEntryInfo(info) || info.folder || info.uncompressedSize < minimumSize) continue;
        if (info.uncompressedSize > kMaximumTotal - total) continue;
        const std::string fileName = ToLower(GetFileName(info.name));
        if (fileName.empty() || lowerText.find(fileName) == std::string::npos) continue;
        names.push_back(info.name);
        total += info.uncompressedSize;
    }
    return names;
}

} // namespace Tessarine::Core
