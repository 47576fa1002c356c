#pragma once
// Compiled effects that outlive the process. Every effect the engine
// compiles from HLSL (Shader::Compile: uber-shader permutations, the
// embedded effects loaded by name, a document's own effects) goes through
// this one cache: one entry per preprocessed effect text, kept in memory
// for the cache's life and, when the render device names a shader-cache
// folder, in a file of that folder.
//
// Entries are keyed by HashText (64-bit FNV-1a from 0) of the key text (the
// preprocessed text, which carries every define, plus the compile flags when
// there are any), but a hash alone never decides: memory entries compare the
// whole text, and a file carries the text's length and a second,
// independent hash that must both match. Files live in a subfolder named
// after the effect model's version and the effect compiler (its sources,
// glslang's and SPIRV-Cross's versions), so a changed preprocessor or
// compiler starts from an empty folder. A file is written under a temporary
// name of its own process and renamed, so that several processes may share
// one folder and a reader never sees half a file; a file that is not whole,
// not ours or not of this text is refused with a record and overwritten by
// the next compile.
//
// Several processes that miss the same text at once compile it once: a miss
// takes a lock on shader_<hash>.scache.lock in the folder (flock, dropped by
// the kernel when the process ends) and holds it until the entry is stored
// or the compile given up (EndCompile); a shader compiling in the background
// lets go at once (its entry may be stored late or never). A process that finds the lock taken
// waits for it and then reads the other's file; it compiles the text itself
// when no file came, when it holds a lock of its own (two processes never
// wait for each other) or after kClaimWaitSeconds. The holder removes the
// lock file as it lets go.
//
// File: shader_<hash in lower-case hex>.scache
//   u32 magic 'TSCF', u32 version 1, u64 text length, u64 text check hash,
//   u64 data size, then the data (our compiled effect blob); nothing after.
//
// The folder: the render device's setting (BaseRenderDevice::
// GetShaderCacheFolder), which the engine's render device takes from
// FolderFromEnvironment when it is made; the folder and the compiler's
// subfolder are made on first write (a folder that cannot be made or
// written to is logged once and the process goes on without writing).
// Changing the setting starts a fresh cache: the memory entries of the old
// folder go.
//
// The build's translation of the shipped effects: the effects the demo and
// the showcase compile as they start, translated while the program is built
// (cmake/TessShipEffects.cmake) into cache files of the same form, in
// effects/<compiler's subfolder> beside the program. A miss in the folder
// above is looked up there (read only) before the effect is compiled, with
// the same checks: a file of another text or compiler is refused with a
// record and the effect compiled as without it, its entry then stored in the
// folder above. TESSARINE_SHIPPED_EFFECTS names another folder ("", "0" or
// "off": none). TESSARINE_SHADER_CACHE_COPY names a folder into which every
// entry the cache hands out or stores is copied (in the compiler's
// subfolder), and the order of the start's first compute dispatches as it
// closes (WriteFirstDispatches): the build makes the translation so.
//
// One cache per process while the render device or any shader lives
// (Acquire / Release). Render thread only.

#include "core/system/RefCounter.h"
#include "platform/gpu/DispatchRecord.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {

class ShaderCache : public Core::RefCounter {
public:
    struct Entry {
        uint64_t m_hash = 0;
        std::string m_text; // the key text it was made from
        std::vector<uint8_t> m_bytes;
        // Read by FindAhead and not asked for by Find since: its read is
        // counted (1 the folder's file, 2 the build's) and copied then.
        uint8_t m_readAhead = 0;
    };

    static constexpr uint32_t kFileMagic = 0x46435354u; // "TSCF"
    static constexpr uint32_t kFileVersion = 1;
    static constexpr size_t kFileHeaderSize = 32;
    // The environment variable that names the folder ("", "0" or "off": none).
    static constexpr const char* kEnvironmentVariable = "TESSARINE_SHADER_CACHE";
    // The folder of the build's translated effects, and the folder entries
    // are copied into (see above).
    static constexpr const char* kShippedVariable = "TESSARINE_SHIPPED_EFFECTS";
    static constexpr const char* kCopyVariable = "TESSARINE_SHADER_CACHE_COPY";

    // The shared cache, made on first use; each call takes a reference.
    static ShaderCache* Acquire();
    // The shared cache or null; no reference taken.
    static ShaderCache* GetInstance() { return s_instance; }

    // Takes the build's translated effects and the copy folder from the
    // environment (ShippedFolderFromEnvironment, kCopyVariable).
    ShaderCache();
    ~ShaderCache() override;

    // The folder for a setting (the variable's or the player's option's
    // value; null when there is none): the setting itself, empty for "",
    // "0" or "off" (no files); without a setting
    // <xdgCacheHome>/tessarine/shaders when xdgCacheHome is an absolute
    // path, else <home>/.cache/tessarine/shaders, else empty.
    static std::string ChooseFolder(const char* setting, const char* xdgCacheHome, const char* home);
    // ChooseFolder over TESSARINE_SHADER_CACHE, XDG_CACHE_HOME and HOME.
    static std::string FolderFromEnvironment();

    // The folder of the build's translated effects (without the compiler's
    // subfolder) for a setting (kShippedVariable's value, null when unset):
    // the setting itself, empty for "", "0" or "off"; without a setting
    // <programFolder>/effects (empty without a program folder).
    static std::string ChooseShippedFolder(const char* setting, const std::string& programFolder);
    // ChooseShippedFolder over the variable and the running program's folder.
    static std::string ShippedFolderFromEnvironment();

    // The key text of an effect: its preprocessed text, with the compile
    // flags appended when they are not 0.
    static std::string KeyText(const char* text, size_t size, uint32_t flags);
    // FNV-1a 64 from a start value of 0, over the bytes up to the first zero.
    static uint64_t HashText(const char* text);
    // The file's second hash: FNV-1a 64 from its usual offset basis, over
    // every byte of the text, run backwards.
    static uint64_t CheckHash(const std::string& text);
    // "shader_<hash>.scache".
    static std::string FileName(uint64_t hash);
    // The compiler's subfolder name.
    static const char* VersionFolderName();
    // Direct3D effect or shader bytecode, as a foreign cache or pack holds it.
    static bool IsDirect3DBytecode(const uint8_t* data, size_t size);

    // The cache file of an entry and the check of one against the text it
    // should hold: false (with the reason) for anything but a whole file of
    // this version made from this very text.
    static std::vector<uint8_t> EncodeFile(const std::string& text, const void* bytes, size_t size);
    static bool DecodeFile(const uint8_t* data, size_t size, const std::string& text, std::vector<uint8_t>& bytes,
                           std::string& reason);

    // The entry made from this key text: from memory, else from its file;
    // null on a miss ("Miss Hash : <hash>" on the debugger output).
    const Entry* Find(const std::string& text);
    // The entry Find would give for the text when it has one, read ahead
    // of Find: nothing is counted, claimed, copied or logged until Find asks
    // for it. Null when Find would miss, or refuse a file.
    const Entry* FindAhead(const std::string& text);
    // True when Find would give an entry for the text (one in memory, or a
    // file of its name); counts nothing and reads no file.
    bool Has(const std::string& text);
    // Keeps the bytes for the text in memory (replacing an entry of the same
    // text) and writes its file when there is a folder. A failure to write
    // is logged once and otherwise ignored.
    void Store(const std::string& text, const void* bytes, size_t size);
    // Drops this process's compile lock of the text (taken by a miss in
    // Find), when the compile made nothing to store; Store drops it too.
    void EndCompile(const std::string& text);
    // Forgets the memory entry of the text (its bytes made no effect).
    void Forget(const std::string& text);
    // Waits for every shader compile still running in the background
    // (Shader::SetCompileInBackground) and finishes it, its entry stored;
    // the compiles offered ahead that no shader took are finished when
    // begun, their entries stored, and dropped when not begun.
    static void FinishBackgroundCompiles();

    // The versioned folder files go to (empty without a folder setting).
    const std::string& GetFolder() const { return m_folder; }
    // The versioned folder of the build's translated effects (empty: none).
    const std::string& GetShippedFolder() const { return m_shippedFolder; }
    // The order in which a start first dispatched its compute programs (the
    // device's hashes of their texts and what they had bound,
    // Gpu::Device::GetFirstDispatches), kept beside the build's translated
    // effects: a start writes its own into the copy folder (a file named
    // after the program: a line "driver <tag>", then a line a program, its
    // hash and its bindings' text), and reads the build's files merged,
    // each hash at its earliest place in any of them (none without the
    // folder or the files). A file is read up to its first line of another
    // form; the bindings of a file written for another driver than
    // `driver` are dropped (the programs keep their places). A line "<hash>
    // n" (DispatchRecord::kUnbound) is a text the start linked and never
    // bound: those of files of `driver` that no file names as used come
    // last, in the order of their hashes.
    void WriteFirstDispatches(const std::vector<Platform::Gpu::DispatchRecord>& dispatches,
                              const std::string& driver) const;
    std::vector<Platform::Gpu::DispatchRecord> ReadFirstDispatches(const std::string& driver) const;
    size_t GetEntryCount() const { return m_entries.size(); }
    // "Shader cache <folder>: N read, M missed, W written" over the
    // cache's life (the folder last used), followed, when the build's
    // translated effects are looked up, by "; S of the build's effects
    // <folder>".
    std::string Describe() const;

    // Over the cache's life: files read into entries, misses (effects that
    // were then compiled) and files written.
    uint32_t m_filesRead = 0;
    uint32_t m_misses = 0;
    uint32_t m_filesWritten = 0;
    // Entries read from the build's translated effects.
    uint32_t m_shippedRead = 0;
    // Misses that waited for another process's compile of the same text.
    uint32_t m_claimsWaited = 0;
    // The longest wait for another process's compile.
    static constexpr int kClaimWaitSeconds = 120;

private:
    // The device's shader-cache folder plus the compiler's subfolder; empty
    // without a device or a folder setting. A new folder drops the memory
    // entries, once the background compiles started under the old one have
    // stored theirs in it.
    void RefreshFolder();
    // Makes the folder with its parents; false (logged once per folder) when
    // it cannot be made or a file could not be written into it.
    bool MakeFolder();
    Entry* FindInMemory(uint64_t hash, const std::string& text);
    // The entry of the text's file in the folder (kept in memory; read
    // counted), or null.
    Entry* ReadFile(const std::string& folder, char separator, uint64_t hash, const std::string& text,
                    uint32_t& read, bool logRefusal = true);
    // Writes the cache file of an entry under a temporary name and renames
    // it; false when it could not be written.
    bool WriteFile(const std::string& path, const std::string& text, const void* bytes, size_t size);
    // Copies an entry into the copy folder, once a text.
    void CopyEntry(const Entry& entry);
    // Takes the compile lock of the hash, waiting while another process
    // holds it (waited: whether it did, when the file is worth reading
    // again); false when there is no folder, the lock cannot be made or the
    // wait was not allowed or ran out.
    bool Claim(uint64_t hash, bool& waited);
    void ReleaseClaim(uint64_t hash);
    void ReleaseAllClaims();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::string m_folder;
    std::string m_shippedFolder;
    std::string m_copyFolder;
    std::vector<uint64_t> m_copied;
    // The folder that could not be made or written to: no more writes.
    std::string m_unusableFolder;
    // Set while the compiles of the folder in use end before it changes.
    bool m_finishingCompiles = false;
    char m_separator = '\\';
    uint32_t m_temporaryCount = 0;
    // The compile locks this process holds, by hash: the open lock file.
    struct Claimed {
        int fd = -1;
        std::string path;
    };
    std::map<uint64_t, Claimed> m_claims;
    static ShaderCache* s_instance;
};

} // namespace Tessarine::D3D11
