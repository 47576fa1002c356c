/*
 * Finds compiled effects by the text they were made from: first in memory, then in the folder the
 * render device names, then in the build's own folder of effects. Find either returns an entry or
 * counts a miss and tries to claim the compile through a lock file; the caller then compiles and
 * ends the claim with Store or EndCompile. Disk files carry a header that ties them to their text,
 * and a file that does not match is refused. The in-memory entries, claims and counters are shared
 * by all methods without a mutex, so callers keep to one thread.
 */
#include "d3d11/ShaderCache.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "d3d11/EffectCompilerTag.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/FileSystem.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::D3D11 {

namespace {

constexpr const char* kSource = "ShaderCache";
// Used by both hashes below. Another value would rename every cache file and make every stored
// check hash fail.
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
// No compiled effect comes near this; a larger file is not read.
constexpr uint64_t kMaxFileSize = 256ull << 20;

// Writes the least significant byte first whatever the machine's own byte order: 0x01020304
// becomes 04 03 02 01. GetLE reads it back.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Starts at the highest byte and shifts downwards, so the bytes 01 02 00 00 give 0x0201, or 513.
// The caller ensures that `bytes` bytes are readable, and at most 8 fit the result.
uint64_t GetLE(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A folder setting that names none: "", "0" or "off".
bool NamesNoFolder(const char* setting)
{
    return !*setting || std::strcmp(setting, "0") == 0 || strcasecmp(setting, "off") == 0;
}

} // namespace

// Cleared by the destructor, so an Acquire after that builds a new cache with no entries and reads
// the environment again.
ShaderCache* ShaderCache::s_instance = nullptr;

ShaderCache* ShaderCache::Acquire()
{
    if (s_instance) s_instance->AddRef();
    else s_instance = new ShaderCache();
    return s_instance;
}

ShaderCache::ShaderCache()
{
    // The settings name parent folders. The version folder is added to both, so effects made by
    // another effect model version or compiler tag lie elsewhere and are not looked up.
    m_shippedFolder = ShippedFolderFromEnvironment();
    if (!m_shippedFolder.empty()) m_shippedFolder += std::string("/") + VersionFolderName();
    if (const char* copy = std::getenv(kCopyVariable); copy && *copy)
        m_copyFolder = std::string(copy) + "/" + VersionFolderName();
}

ShaderCache::~ShaderCache()
{
    // Lock files still held are removed here; otherwise they would stay in the folder after the
    // cache is gone.
    ReleaseAllClaims();
    if (s_instance == this) s_instance = nullptr;
}

// An explicit setting wins even when it turns the folder off: "off" gives an empty string and does
// not fall through to the home folder. Only a null setting, an unset variable, reaches the two
// defaults. An empty result means no folder.
std::string ShaderCache::ChooseFolder(const char* setting, const char* xdgCacheHome, const char* home)
{
    if (setting) return NamesNoFolder(setting) ? std::string() : std::string(setting);
    // A relative XDG_CACHE_HOME is not valid and is ignored.
    if (xdgCacheHome && xdgCacheHome[0] == '/') return std::string(xdgCacheHome) + "/tessarine/shaders";
    if (home && *home) return std::string(home) + "/.cache/tessarine/shaders";
    return {};
}

std::string ShaderCache::FolderFromEnvironment()
{
    return ChooseFolder(std::getenv(kEnvironmentVariable), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

std::string ShaderCache::ChooseShippedFolder(const char* setting, const std::string& programFolder)
{
    if (setting) return NamesNoFolder(setting) ? std::string() : std::string(setting);
    return programFolder.empty() ? std::string() : programFolder + "/effects";
}

// /proc/self/exe links to the running program, so a program at /opt/game/run looks in
// /opt/game/effects. When the link can't be read the program folder is empty, and only the
// environment variable can name a shipped folder.
std::string ShaderCache::ShippedFolderFromEnvironment()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return ChooseShippedFolder(std::getenv(kShippedVariable), error ? std::string() : self.parent_path().string());
}

// The flags become part of the text, so one source compiled with two sets of flags makes two
// entries. Flags 0x1000 append a line ending in 00001000; flags 0 append nothing and leave the
// plain text as the key.
std::string ShaderCache::KeyText(const char* text, size_t size, uint32_t flags)
{
    std::string key = text ? std::string(text, size) : std::string();
    if (flags != 0) {
        char line[48];
        std::snprintf(line, sizeof(line), "\n// compile flags %08x\n", flags);
        key += line;
    }
    return key;
}

// FNV-1a steps from a start value of 0, up to the first zero byte. The text "a" (0x61) gives 0x61
// * 0x100000001B3 = 0x61000000A4D3. Null and empty text both give 0. The value names files and
// claims, so it must stay the same between runs and processes.
uint64_t ShaderCache::HashText(const char* text)
{
    uint64_t h = 0;
    if (!text) return h;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * kFnvPrime;
    return h;
}

// Runs from the last byte to the first and from another start value, so two texts that share a
// HashText value are unlikely to share this one too. It covers the full length, including anything
// after a zero byte.
uint64_t ShaderCache::CheckHash(const std::string& text)
{
    uint64_t h = kFnvOffsetBasis;
    for (size_t i = text.size(); i-- > 0;) h = (h ^ uint8_t(text[i])) * kFnvPrime;
    return h;
}

// The hash is not padded: 0x61000000A4D3 gives shader_61000000a4d3.scache.
std::string ShaderCache::FileName(uint64_t hash)
{
    char name[64];
    std::snprintf(name, sizeof(name), "shader_%" PRIx64 ".scache", hash);
    return name;
}

const char* ShaderCache::VersionFolderName()
{
    // Static, so the returned pointer stays valid for later callers.
    static const std::string name =
        "effects-v" + std::to_string(Platform::Gpu::EffectModel::kVersion) + "-" + TESS_EFFECT_COMPILER_TAG;
    return name.c_str();
}

// The header is 32 bytes: magic and version of 4 each, then text length, check hash and data size
// of 8 each. The text itself is not stored. DecodeFile reads the same fields at offsets 0, 4, 8,
// 16 and 24, so a change of layout needs both changed and a new kFileVersion.
std::vector<uint8_t> ShaderCache::EncodeFile(const std::string& text, const void* bytes, size_t size)
{
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + size);
    PutU32(out, kFileMagic);
    PutU32(out, kFileVersion);
    PutU64(out, text.size());
    PutU64(out, CheckHash(text));
    PutU64(out, size);
    if (size) out.insert(out.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    return out;
}

// On failure `bytes` is empty and `reason` says why; on success `reason` is left as it was. The
// length check comes first because the later reads rely on a full header.
bool ShaderCache::DecodeFile(const uint8_t* data, size_t size, const std::string& text, std::vector<uint8_t>& bytes,
                             std::string& reason)
{
    bytes.clear();
    if (!data || size < kFileHeaderSize) {
        reason = ShaderCache::IsDirect3DBytecode(data, size) ? "Direct3D bytecode" : "truncated header";
        return false;
    }
    if (GetLE(data, 4) != kFileMagic) {
        reason = ShaderCache::IsDirect3DBytecode(data, size) ? "Direct3D bytecode" : "not a shader cache file";
        return false;
    }
    if (GetLE(data + 4, 4) != kFileVersion) {
        reason = "version " + std::to_string(GetLE(data + 4, 4));
        return false;
    }
    if (GetLE(data + 8, 8) != text.size() || GetLE(data + 16, 8) != CheckHash(text)) {
        reason = "made from another text";
        return false;
    }
    const uint64_t dataSize = GetLE(data + 24, 8);
    // Compared by subtracting from the real size, which is at least the header's by now, so a huge
    // stored value can't overflow a sum. A file of 132 bytes must declare exactly 100; both
    // cut-off files and files with extra bytes at the end are refused.
    if (dataSize != size - kFileHeaderSize) {
        reason = "data size " + std::to_string(dataSize) + " in a file of " + std::to_string(size) + " bytes";
        return false;
    }
    const uint8_t* body = data + kFileHeaderSize;
    if (dataSize == 0 || ShaderCache::IsDirect3DBytecode(body, dataSize)) {
        reason = dataSize == 0 ? "no data" : "Direct3D bytecode";
        return false;
    }
    bytes.assign(body, body + dataSize);
    return true;
}

// Follows the device's current setting; without a device or a setting the folder is empty and
// entries live in memory only. A change of folder drops every entry, so pointers from an earlier
// Find or FindAhead end there.
void ShaderCache::RefreshFolder()
{
    // Finishing the compiles may come back into this class. Such a call returns here and still
    // works with the old m_folder and its claims, which are replaced only afterwards.
    if (m_finishingCompiles) return;
    std::string folder;
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (device && !device->GetShaderCacheFolder().empty()) {
        folder = device->GetShaderCacheFolder();
        // The setting's own separators: a disk path stays one in the log.
        m_separator = folder.find('\\') == std::string::npos ? '/' : '\\';
        if (folder.back() != '\\' && folder.back() != '/') folder += m_separator;
        folder += VersionFolderName();
    }
    if (folder == m_folder) return;
    m_finishingCompiles = true;
    FinishBackgroundCompiles();
    m_finishingCompiles = false;
    ReleaseAllClaims();
    // Entries of another folder are not this folder's: a new setting starts
    // from what its files hold.
    m_entries.clear();
    m_folder = std::move(folder);
}

// A folder that failed is remembered in m_unusableFolder and not tried or logged again until the
// setting names another one.
bool ShaderCache::MakeFolder()
{
    if (m_folder.empty() || m_folder == m_unusableFolder) return false;
    Platform::FileInfo info;
    if (Platform::GetFileInfo(m_folder, info) && info.isFolder) return true;
    std::string path = m_folder;
    Core::ToBackslashes(path);
    Core::CreateDirectoryPath(path);
    // Another process may have made it meanwhile: only its absence counts.
    if (Platform::GetFileInfo(m_folder, info) && info.isFolder) return true;
    m_unusableFolder = m_folder;
    TESS_LOG(1, kSource, "") << "Unable to make the shader cache folder " << m_folder
                             << ": compiled effects are not kept between runs.";
    return false;
}

// The hash only speeds up the search; the full text decides, so two texts with one hash keep
// separate entries.
ShaderCache::Entry* ShaderCache::FindInMemory(uint64_t hash, const std::string& text)
{
    for (const auto& entry : m_entries)
        if (entry->m_hash == hash && entry->m_text == text) return entry.get();
    return nullptr;
}

// Looks for files by name without opening them, so a file counts here even if Find would refuse
// its content. It counts nothing and claims nothing.
bool ShaderCache::Has(const std::string& text)
{
    RefreshFolder();
    const uint64_t hash = HashText(text.c_str());
    if (FindInMemory(hash, text)) return true;
    Platform::FileInfo info;
    // An unset folder leaves just its separator, a string of size 1, and is skipped; otherwise the
    // root folder would be searched.
    for (const std::string& folder : {m_folder + m_separator, m_shippedFolder + "/"})
        if (folder.size() > 1 && Platform::GetFileInfo(folder + FileName(hash), info) && !info.isFolder) return true;
    return false;
}

// Adds the entry to m_entries and raises the caller's counter `read` only when the file is
// accepted. An absent folder or file returns null without a log line; a file that exists but is
// refused is logged with its reason unless logRefusal is false.
ShaderCache::Entry* ShaderCache::ReadFile(const std::string& folder, char separator, uint64_t hash,
                                          const std::string& text, uint32_t& read, bool logRefusal)
{
    Platform::FileInfo info;
    if (folder.empty() || !Platform::GetFileInfo(folder, info) || !info.isFolder) return nullptr;
    const std::string path = folder + separator + FileName(hash);
    Core::FileStream file;
    if (!file.OpenDirect(path, true, false)) return nullptr;
    const uint64_t size = file.GetSize();
    std::vector<uint8_t> data;
    std::vector<uint8_t> bytes;
    std::string reason;
    // The size is checked before the buffer is made, so an oversized file costs no memory. Each
    // branch that fails leaves its reason for the log line below.
    if (size > kMaxFileSize) reason = "file of " + std::to_string(size) + " bytes";
    else if (data.resize(size_t(size)); file.Read(data.data(), size) != size) reason = "read failed";
    else if (DecodeFile(data.data(), data.size(), text, bytes, reason)) {
        auto entry = std::make_unique<Entry>();
        entry->m_hash = hash;
        entry->m_text = text;
        entry->m_bytes = std::move(bytes);
        m_entries.push_back(std::move(entry));
        ++read;
        return m_entries.back().get();
    }
    if (logRefusal) TESS_LOG(1, kSource, "") << "Shader cache file refused (" << reason << "): " << path;
    return nullptr;
}

// Takes an exclusive lock on a file beside the cache file. False means only that this process
// holds no new claim; the caller goes on and compiles anyway. `waited` can be true on a false
// result, when the wait ran past its limit.
bool ShaderCache::Claim(uint64_t hash, bool& waited)
{
    if (m_folder.empty() || m_folder == m_unusableFolder || m_claims.count(hash) || !MakeFolder()) return false;
    // The folder exists (MakeFolder): only the lock file's name may be new.
    const std::string path = Platform::ResolveNewPath(m_folder + m_separator + FileName(hash) + ".lock");
    // A process that holds a claim of its own never waits for another's:
    // two processes each waiting for the other's effect would wait forever.
    const bool mayWait = m_claims.empty();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Past the limit the effect is compiled here as well: a compiler
            // that hangs or a holder that waits on this process costs time
            // only.
            if ((errno != EWOULDBLOCK && errno != EINTR) || !mayWait ||
                std::chrono::steady_clock::now() - start > std::chrono::seconds(kClaimWaitSeconds)) {
                ::close(fd);
                return false;
            }
            waited = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The holder removes the lock file as it lets go: a lock on a file
        // no longer under the name is nobody's, and the name is tried again.
        struct stat held, named;
        // Suppose the lock was won on inode 10 while the name now leads to inode 11, made by a
        // third process. Keeping it would let two processes both believe they hold the claim, so
        // the descriptor is closed and the name opened again.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            m_claims[hash] = {fd, path};
            if (waited) ++m_claimsWaited;
            return true;
        }
        ::close(fd);
    }
}

// Does nothing for a hash without a claim, so Store and EndCompile may both call it for one
// compile.
void ShaderCache::ReleaseClaim(uint64_t hash)
{
    auto it = m_claims.find(hash);
    if (it == m_claims.end()) return;
    // Removed while still locked, so that no process locks the old file
    // after this one lets go.
    ::unlink(it->second.path.c_str());
    ::close(it->second.fd);
    m_claims.erase(it);
}

void ShaderCache::ReleaseAllClaims()
{
    while (!m_claims.empty()) ReleaseClaim(m_claims.begin()->first);
}

// Gives up the claim without storing anything. Store returns early on empty bytes and keeps the
// claim, so a compile that yields none has to end here for waiting processes to go on.
void ShaderCache::EndCompile(const std::string& text)
{
    ReleaseClaim(HashText(text.c_str()));
}

// Loads an entry early without a claim, a miss, a count or a copy. The mark in m_readAhead (1 for
// the cache folder, 2 for the shipped one) lets the first Find do the counting and copying later.
const ShaderCache::Entry* ShaderCache::FindAhead(const std::string& text)
{
    RefreshFolder();
    const uint64_t hash = HashText(text.c_str());
    if (Entry* entry = FindInMemory(hash, text)) return entry;
    uint32_t uncounted = 0;
    Entry* entry = ReadFile(m_folder, m_separator, hash, text, uncounted, false);
    if (entry) entry->m_readAhead = 1;
    else if ((entry = ReadFile(m_shippedFolder, '/', hash, text, uncounted, false))) entry->m_readAhead = 2;
    return entry;
}

// The returned entry belongs to the cache and lasts until Forget or a change of folder; a later
// Store of the same text replaces its bytes in place.
const ShaderCache::Entry* ShaderCache::Find(const std::string& text)
{
    RefreshFolder();
    const uint64_t hash = HashText(text.c_str());
    if (Entry* entry = FindInMemory(hash, text)) {
        // The exchange resets the mark, so an entry read ahead is counted as one file read however
        // often it is found.
        if (const uint8_t ahead = std::exchange(entry->m_readAhead, 0)) {
            ++(ahead == 1 ? m_filesRead : m_shippedRead);
            CopyEntry(*entry);
        }
        return entry;
    }
    Entry* entry = ReadFile(m_folder, m_separator, hash, text, m_filesRead);
    if (!entry) entry = ReadFile(m_shippedFolder, '/', hash, text, m_shippedRead);
    if (entry) {
        CopyEntry(*entry);
        return entry;
    }
    // A miss claims the effect's compile: when another process compiles the
    // same text, this one waits for its file instead of compiling it too.
    bool waited = false;
    // Only after a wait can the other process have left a file, which it writes before it releases
    // its lock. If there is none, its compile gave nothing: the claim stays here and this process
    // compiles.
    if (Claim(hash, waited) && waited) {
        if ((entry = ReadFile(m_folder, m_separator, hash, text, m_filesRead))) {
            ReleaseClaim(hash);
            CopyEntry(*entry);
            return entry;
        }
    }
    ++m_misses;
    if (Platform::IsDebugOutputShown(Core::LogLevel::Info)) {
        char line[64];
        std::snprintf(line, sizeof(line), "Miss Hash : %" PRIx64 "\n", hash);
        Platform::OutputDebugString(line);
    }
    return nullptr;
}

// Replaces the bytes of an entry with the same text or adds a new one, then writes the file.
// Memory is filled first, so the effect is found in this process even when the disk refuses it.
// `bytes` must not point into that entry's own vector.
void ShaderCache::Store(const std::string& text, const void* bytes, size_t size)
{
    if (!bytes || size == 0) return;
    RefreshFolder();
    const uint64_t hash = HashText(text.c_str());
    Entry* entry = FindInMemory(hash, text);
    if (!entry) {
        m_entries.push_back(std::make_unique<Entry>());
        entry = m_entries.back().get();
        entry->m_hash = hash;
        entry->m_text = text;
    }
    entry->m_bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    entry->m_readAhead = 0;
    // The hash is taken off the copied list so that CopyEntry writes the new bytes over an earlier
    // copy.
    m_copied.erase(std::remove(m_copied.begin(), m_copied.end(), hash), m_copied.end());
    CopyEntry(*entry);
    if (!MakeFolder()) {
        ReleaseClaim(hash);
        return;
    }

    const std::string path = m_folder + m_separator + FileName(hash);
    const bool written = WriteFile(path, text, bytes, size);
    // Released after the write, whether or not it succeeded: a waiting process looks for the file
    // as soon as it gets the lock.
    ReleaseClaim(hash);
    if (written) {
        ++m_filesWritten;
        return;
    }
    // A folder that takes no files (read-only, full) is reported once; its
    // files are still read.
    m_unusableFolder = m_folder;
    TESS_LOG(1, kSource, "") << "Unable to write the shader cache file " << path
                             << ": compiled effects are not kept between runs.";
}

// Readers see either the old file or the complete new one. With process 4242 and the counter at 3,
// the temporary name ends in .4242-3.tmp.
bool ShaderCache::WriteFile(const std::string& path, const std::string& text, const void* bytes, size_t size)
{
    // A name no other process or earlier write uses; the rename replaces
    // whatever the final name held in one step.
    const std::string temporary =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(++m_temporaryCount) + ".tmp";
    const std::vector<uint8_t> file = EncodeFile(text, bytes, size);
    bool written = false;
    {
        // The inner block ends the stream's life before the rename below.
        Core::FileStream out;
        if (out.Create(temporary, true, false)) written = out.Write(file.data(), file.size()) == file.size();
    }
    if (written && Platform::RenameFile(temporary, path)) return true;
    Platform::DeleteFile(temporary);
    return false;
}

void ShaderCache::CopyEntry(const Entry& entry)
{
    if (m_copyFolder.empty() || std::find(m_copied.begin(), m_copied.end(), entry.m_hash) != m_copied.end()) return;
    // Noted before the write, so a failed copy is logged once and not tried again until Store
    // brings new bytes.
    m_copied.push_back(entry.m_hash);
    std::error_code error;
    std::filesystem::create_directories(m_copyFolder, error);
    const std::string path = m_copyFolder + "/" + FileName(entry.m_hash);
    if (!WriteFile(path, entry.m_text, entry.m_bytes.data(), entry.m_bytes.size()))
        TESS_LOG(1, kSource, "") << "Unable to write the shader cache copy " << path << ".";
}

namespace {

// Shared by the writer and the reader below, which must agree on both strings.
constexpr const char* kFirstDispatchesPrefix = "first-dispatches-";
constexpr const char* kDriverLine = "driver ";

} // namespace

// Writes one driver line, then one line per dispatch in the given order: 16 hex digits and, after
// a space, the bindings if there are any. The file is named after the program, so several programs
// can leave their lists in one folder.
void ShaderCache::WriteFirstDispatches(const std::vector<Platform::Gpu::DispatchRecord>& dispatches,
                                       const std::string& driver) const
{
    if (m_copyFolder.empty() || dispatches.empty()) return;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string program = error ? std::string("start") : self.filename().string();
    std::filesystem::create_directories(m_copyFolder, error);
    const std::string path = m_copyFolder + "/" + kFirstDispatchesPrefix + program + ".txt";
    std::string lines = kDriverLine + driver + "\n";
    char hash[24];
    for (const Platform::Gpu::DispatchRecord& d : dispatches) {
        std::snprintf(hash, sizeof hash, "%016" PRIx64, d.hash);
        lines += hash;
        if (!d.bound.empty()) lines += " " + d.bound;
        lines += '\n';
    }
    // Ends in .new rather than .txt, so ReadFirstDispatches passes over a half-written file.
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    const bool written = file && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
    // Buffered data may fail to reach the disk only at the close, so a failed close counts as a
    // failed write.
    if (file && std::fclose(file) != 0) file = nullptr;
    if (!written || !file || !Platform::RenameFile(temporary, path)) {
        Platform::DeleteFile(temporary);
        TESS_LOG(1, kSource, "") << "Unable to write the shader cache copy " << path << ".";
    }
}

std::vector<Platform::Gpu::DispatchRecord> ShaderCache::ReadFirstDispatches(const std::string& driver) const
{
    // Each hash at its earliest place in any of the files, in the order of
    // those places (files by name, so the merge is the same every time);
    // its bindings those of that place, or of a later one when that place
    // has none.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!m_shippedFolder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(m_shippedFolder, error))
            if (entry.path().filename().string().rfind(kFirstDispatchesPrefix, 0) == 0 &&
                entry.path().extension() == ".txt")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    struct Place {
        size_t place;
        std::string bound;
    };
    std::map<uint64_t, Place> earliest;
    // Texts a start of the same driver linked and never bound; one that a
    // file names as used is not among them.
    std::set<uint64_t> unbound;
    for (const auto& path : files) {
        std::ifstream file(path);
        std::string line;
        bool sameDriver = false;
        // `place` advances only for dispatches that are kept; driver lines and unbound lines take
        // no place.
        for (size_t place = 0; std::getline(file, line);) {
            if (line.rfind(kDriverLine, 0) == 0) {
                // Bindings count only under a line naming exactly this driver. Under another
                // driver, or before any driver line, the hash and its place are still used but the
                // bindings are dropped.
                sameDriver = line.compare(std::strlen(kDriverLine), std::string::npos, driver) == 0;
                continue;
            }
            const size_t space = std::min(line.find(' '), line.size());
            char* end = nullptr;
            const uint64_t hash = std::strtoull(line.c_str(), &end, 16);
            // A line that does not start with 1 to 16 hex digits ends this file; what was read
            // before it is kept.
            if (space == 0 || space > 16 || end != line.c_str() + space) break;
            std::string bound = sameDriver && space < line.size() ? line.substr(space + 1) : std::string();
            if (space < line.size() &&
                line.compare(space + 1, std::string::npos, Platform::Gpu::DispatchRecord::kUnbound) == 0) {
                if (sameDriver) unbound.insert(hash);
                continue;
            }
            const auto [at, made] = earliest.try_emplace(hash, Place{place, bound});
            // Say file a lists 5 with binding x, then 7 with none, and file b lists 7 with binding
            // y, then 5. Hash 7 moves from place 1 to 0 and takes y; 5 keeps place 0 and x. Both
            // are now at place 0, and the sort below puts the smaller hash first.
            if (!made && (place < at->second.place ? !bound.empty() : at->second.bound.empty()))
                at->second.bound = std::move(bound);
            if (!made) at->second.place = std::min(at->second.place, place);
            ++place;
        }
    }
    std::vector<std::pair<size_t, uint64_t>> placed;
    for (const auto& [hash, at] : earliest) placed.emplace_back(at.place, hash);
    std::sort(placed.begin(), placed.end());
    std::vector<Platform::Gpu::DispatchRecord> dispatches;
    for (const auto& [place, hash] : placed) dispatches.push_back({hash, earliest[hash].bound});
    for (const uint64_t hash : unbound)
        if (!earliest.count(hash)) dispatches.push_back({hash, Platform::Gpu::DispatchRecord::kUnbound});
    return dispatches;
}

// Drops the entry from memory only. Its file stays, so the next Find may read it again unless
// Store has replaced it.
void ShaderCache::Forget(const std::string& text)
{
    const uint64_t hash = HashText(text.c_str());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if ((*it)->m_hash == hash && (*it)->m_text == text) {
            m_entries.erase(it);
            return;
        }
}

// The counts are of files and misses; an effect found again in memory adds to none of them.
std::string ShaderCache::Describe() const
{
    return "Shader cache " + (m_folder.empty() ? std::string("(memory only)") : m_folder) + ": " +
           std::to_string(m_filesRead) + " read, " + std::to_string(m_misses) + " missed, " +
           std::to_string(m_filesWritten) + " written" +
           (m_shippedFolder.empty() ? std::string()
                                    : "; " + std::to_string(m_shippedRead) + " of the build's effects " + m_shippedFolder);
}

// Null or fewer than 4 bytes give false, so DecodeFile can ask before it has checked the length.
// The first four bytes are read in little-endian order: 01 10 FF FE matches 0xFEFF1001.
bool ShaderCache::IsDirect3DBytecode(const uint8_t* data, size_t size)
{
    if (!data || size < 4) return false;
    const uint32_t first = uint32_t(GetLE(data, 4));
    return std::memcmp(data, "DXBC", 4) == 0 || first == 0xFEFF1001u || first == 0xFEFF1011u ||
           first == 0xFEFF2001u;
}

} // namespace Tessarine::D3D11
