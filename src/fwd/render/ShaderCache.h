#pragma once
// Compiled effects that outlive the process: one entry per preprocessed
// effect text, kept in memory for the cache's life and, when the render
// device names a shader-cache folder that exists, in a file of that folder.
//
// Entries are keyed by HashText (64-bit FNV-1a from 0) of the preprocessed
// text, but a hash alone never decides: memory entries compare the whole
// text, and a file carries the text's length and a second, independent hash
// that must both match. Files live in a subfolder named after the effect
// compiler (its sources and glslang's version), so a changed preprocessor or
// compiler starts from an empty folder. A file is written under a temporary
// name and renamed, so a reader never sees half a file.
//
// File: shader_<hash in lower-case hex>.scache
//   u32 magic 'TSCF', u32 version 1, u64 text length, u64 text check hash,
//   u64 data size, then the data (our compiled effect blob); nothing after.
//
// One cache per process while any uber shader lives (Acquire / Release).
// Render thread only.

#include "core/system/RefCounter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

class ShaderCache : public Core::RefCounter {
public:
    struct Entry {
        uint64_t m_hash = 0;
        std::string m_text; // the preprocessed text it was made from
        std::vector<uint8_t> m_bytes;
    };

    static constexpr uint32_t kFileMagic = 0x46435354u; // "TSCF"
    static constexpr uint32_t kFileVersion = 1;
    static constexpr size_t kFileHeaderSize = 32;

    // The shared cache, made on first use; each call takes a reference.
    static ShaderCache* Acquire();
    // The shared cache or null; no reference taken.
    static ShaderCache* GetInstance() { return s_instance; }

    ShaderCache() = default;
    ~ShaderCache() override;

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

    // The entry made from this text: from memory, else from its file; null
    // on a miss ("Miss Hash : <hash>" on the debugger output).
    const Entry* Find(const std::string& text);
    // Keeps the bytes for the text in memory (replacing an entry of the same
    // text) and writes its file when the folder exists. A failure to write
    // is logged and otherwise ignored.
    void Store(const std::string& text, const void* bytes, size_t size);
    // Forgets the memory entry of the text (its bytes made no effect).
    void Forget(const std::string& text);

    // The versioned folder files go to (empty without a folder setting).
    const std::string& GetFolder() const { return m_folder; }
    size_t GetEntryCount() const { return m_entries.size(); }
    // Files read into entries and files written, over the cache's life.
    uint32_t m_filesRead = 0;
    uint32_t m_filesWritten = 0;

private:
    // The device's shader-cache folder plus the compiler's subfolder; empty
    // without a device or a folder setting.
    void RefreshFolder();
    Entry* FindInMemory(uint64_t hash, const std::string& text);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::string m_folder;
    static ShaderCache* s_instance;
};

} // namespace Tessarine::Fwd
