#pragma once
// XLIFF 1.2 localisation.
//
// FbxXliffLanguage is one language's table of translations, keyed by a
// unit's id (or by its English source text when it has no id), read from
// and written to an XLIFF file. FbxXliffLocalization finds the language
// files of one base name in a folder (<base>-<code>.xlf), loads each
// language's table on first use and keeps a current language; it locks
// itself, so threads may share one. Tables are not locked.

#include "sdk/fbx/core/FbxText.h"

#include <libxml/tree.h>

namespace Tessarine::fbx {

class FbxXliffLanguage {
public:
    // A new, empty table with the language code (null is the empty code).
    static FbxXliffLanguage* Create(const char* code);
    // A new table filled from the file, or null when it cannot be read.
    static FbxXliffLanguage* Load(const char* code, const char* path);
    // Adds the units of the file's "file" elements that are for this table's
    // language; false for a null table, a missing file or one that does not
    // parse. Entities are never expanded.
    static bool ReadXliff(FbxXliffLanguage* table, const char* path);
    // Writes the table (units in key order) as an XLIFF 1.2 file; false for
    // a null table, a null or empty path, or when the file cannot be built
    // or written.
    static bool WriteXliff(const FbxXliffLanguage* table, const char* path);
    static void Destroy(FbxXliffLanguage* table); // nothing for null

    // The parse step of ReadXliff, for FbxXmlWalk: false for a "file"
    // element of another language (its units are skipped).
    static bool ParseNode(xmlNodePtr node, void* context);

    const char* GetCode() const;
    // False for a null target. The entry is keyed by the id when it is not
    // empty, else by the source (which then also serves as id); with neither
    // nothing is stored (true). An entry of the same key is replaced.
    bool AddEntry(const char* id, const char* source, const char* target);
    // The index-th entry in key order; false out of range. Outs may be null.
    bool GetEntry(int index, FbxText* outId, FbxText* outSource, FbxText* outTarget) const;
    // The translation of a non-empty key that has one; else the default when
    // not null, else the key.
    const char* GetText(const char* key, const char* defaultText = nullptr) const;
    bool HasText(const char* key) const;

    FbxXliffLanguage(const FbxXliffLanguage&) = delete;
    FbxXliffLanguage& operator=(const FbxXliffLanguage&) = delete;

private:
    FbxXliffLanguage() = default;
    ~FbxXliffLanguage() = default;

    struct Data;
    Data* mData = nullptr;
};

class FbxXliffLocalization {
public:
    FbxXliffLocalization();  // no folder, no base name, extension "xlf"
    ~FbxXliffLocalization(); // destroys every loaded table

    FbxXliffLocalization(const FbxXliffLocalization&) = delete;
    FbxXliffLocalization& operator=(const FbxXliffLocalization&) = delete;

    // The empty folder is the current folder. The setters ignore null or
    // empty texts; they take effect at the next scan (after Forget).
    FbxText GetFolder() const;
    void SetFolder(const char* folder);
    FbxText GetBaseName() const;
    void SetBaseName(const char* baseName);

    // The queries scan the folder first, once until Forget. After the scan
    // "en" is current when its file can be loaded.
    int GetLanguageCount();
    // Codes in letter-case-insensitive order; the empty text out of range.
    void GetLanguageCode(FbxText& out, int index);
    // The table of the code, loaded on first use (retried while it fails);
    // a code not found by the scan is looked for by its file name. Null for
    // a null or empty code or when no file can be loaded.
    FbxXliffLanguage* GetLanguage(const char* code);
    FbxXliffLanguage* GetCurrentLanguage();
    // True when the code (in any letter case) is current or could be loaded
    // and made current; otherwise the current language stays.
    bool SetCurrentLanguage(const char* code);
    // Drops every table and the language list; the next query scans again.
    void Forget();

private:
    struct Block;
    void ScanFolder();
    Block* mBlock;
};

} // namespace Tessarine::fbx
