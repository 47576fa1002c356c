/*
 * Keeps one table of formats for reading and one for writing, and turns a format index into a
 * reader or writer object. A plug-in is asked through its information callback for its formats,
 * and each becomes an entry; look-ups by extension or description then yield the index that the
 * accessors and creation calls take. Entries hold the plug-in's string and function pointers
 * without copying what they point to, so these must stay valid as long as the registry uses them.
 * Built-in formats are registered during construction, ahead of any a caller adds.
 */
#include "sdk/fbx/core/FbxFormatRegistry.h"

#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// Lower-casing compare in the "C" locale; null texts never match.
bool SameTextNoCase(const char* a, const char* b) { return a && b && FbxCompareNoCase(a, b) == 0; }

// The text after the last '.', or null when the name has none.
const char* ExtensionOf(const char* fileName)
{
    // A name ending in a dot gives an empty extension rather than null, so it still goes through
    // the table look-up.
    if (!fileName) return nullptr;
    const char* dot = std::strrchr(fileName, '.');
    return dot ? dot + 1 : nullptr;
}

// Without replace, several entries may share an extension. The scan stops at the lowest index, so
// an earlier registration hides a later one here, though the later one can still be reached by
// index.
template <typename Entry>
int FindByExtension(const FbxDynArray<Entry>& table, const char* extension)
{
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (SameTextNoCase(table[i].extension, extension)) return i;
    }
    return -1;
}

template <typename Entry>
int FindByDescription(const FbxDynArray<Entry>& table, const char* description)
{
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (SameTextNoCase(table[i].description, description)) return i;
    }
    return -1;
}

// The pointer leads into the table itself, so use it at once and do not keep it across a
// registration.
template <typename Entry>
const Entry* EntryAt(const FbxDynArray<Entry>& table, int index)
{
    return (index >= 0 && index < table.GetCount()) ? &table[index] : nullptr;
}

// One plug-in into one table; the reader and writer tables differ only in their entry type.
template <typename Entry, typename Create>
bool RegisterPlugin(FbxDynArray<Entry>& table, Create create, FbxPluginInfoCallback info, int& outFirst, int& outCount,
                    FbxSettingsFillCallback fill, bool replace, uint8_t builtIn)
{
    // Set before the checks, so a rejected plug-in reports -1 and 0 instead of the caller's old
    // values.
    outFirst = -1;
    outCount = 0;
    if (!info) return false;
    // The two lists are requested once, for position 0; versions and the FBX flag are requested
    // again for each format.
    const auto* extensions = static_cast<const char* const*>(info(FbxInfoExtensions, 0));
    const auto* descriptions = static_cast<const char* const*>(info(FbxInfoDescriptions, 0));
    if (!extensions) return false;
    // Taken before the loop so that the plug-in's entries share one value: with 5 formats in the
    // table, a plug-in of three records firstIndex 5 and subIndex 0, 1, 2.
    const int32_t first = table.GetCount();
    for (int p = 0; extensions[p]; ++p) {
        Entry entry;
        entry.extension = extensions[p];
        // A plug-in without descriptions still registers its formats, under an empty description.
        entry.description = (descriptions && descriptions[p]) ? descriptions[p] : "";
        // Only the writer entry has this member, so a reader plug-in is never sent the versions
        // request.
        if constexpr (requires { entry.versions; }) {
            entry.versions = static_cast<const char* const*>(info(FbxInfoVersions, p));
        }
        entry.create = create;
        entry.fillSettings = fill;
        entry.firstIndex = first;
        entry.subIndex = p;
        // The byte is copied at once, and a null answer means the format is not an FBX one.
        const auto* fbxByte = static_cast<const uint8_t*>(info(FbxInfoIsFbx, p));
        entry.isFbx = fbxByte ? *fbxByte : 0;
        entry.builtIn = builtIn;

        int placed = -1;
        // The whole entry is overwritten in place, so an index already handed out now leads to the
        // new plug-in. With "fbx", "obj" in the table, a plug-in of "obj", "abc" lands at 1 and 2.
        // Replaced entries need not be consecutive, and outCount counts placements: an extension
        // listed twice by one plug-in counts twice but fills one slot.
        if (replace) {
            placed = FindByExtension(table, entry.extension);
            if (placed >= 0) table[placed] = entry;
        }
        if (placed < 0) {
            placed = table.Add(entry);
            // A failed add ends the registration but keeps the formats placed so far, and the
            // result is true if there were any.
            if (placed < 0) return outCount > 0;
        }
        if (outFirst < 0) outFirst = placed;
        ++outCount;
    }
    return outCount > 0;
}

// The two entry points of a plug-in library, or false. The library is never closed.
bool LoadPluginLibrary(const char* path, const char* createName, const char* infoName, void*& create, void*& info)
{
    if (!path || !*path) return false;
    void* library = FbxLoadModule(path);
    if (!library) return false;
    create = FbxGetModuleSymbol(library, createName);
    info = FbxGetModuleSymbol(library, infoName);
    // Unloading is possible here because no entry points into the library yet.
    if (!create || !info) {
        FbxFreeModule(library);
        return false;
    }
    return true;
}

} // namespace

FbxFormatRegistry::FbxFormatRegistry() { RegisterBuiltInFormats(); }

FbxFormatRegistry::~FbxFormatRegistry() = default;

bool FbxFormatRegistry::RegisterReaders(FbxReaderCreateCallback create, FbxPluginInfoCallback info, int& outFirst,
                                        int& outCount, FbxSettingsFillCallback fill, bool replace)
{
    // The member flag is copied into each entry, so what counts as built-in is decided by the
    // flag's value at the time of the call.
    return RegisterPlugin(mReaders, create, info, outFirst, outCount, fill, replace, mRegisteringBuiltIns);
}

bool FbxFormatRegistry::RegisterWriters(FbxWriterCreateCallback create, FbxPluginInfoCallback info, int& outFirst,
                                        int& outCount, FbxSettingsFillCallback fill, bool replace)
{
    return RegisterPlugin(mWriters, create, info, outFirst, outCount, fill, replace, mRegisteringBuiltIns);
}

bool FbxFormatRegistry::RegisterReadersFromLibrary(const char* path, int& outFirst, int& outCount, bool replace)
{
    // Set here as well, since a library that fails to load never reaches RegisterPlugin.
    outFirst = -1;
    outCount = 0;
    void* create = nullptr;
    void* info = nullptr;
    if (!LoadPluginLibrary(path, "CreateReader", "GetInfoReader", create, info)) return false;
    // The casts check nothing: the exported functions must have exactly these signatures. The null
    // argument means that formats from a library add no settings of their own.
    return RegisterReaders(reinterpret_cast<FbxReaderCreateCallback>(create),
                           reinterpret_cast<FbxPluginInfoCallback>(info), outFirst, outCount, nullptr, replace);
}

bool FbxFormatRegistry::RegisterWritersFromLibrary(const char* path, int& outFirst, int& outCount, bool replace)
{
    outFirst = -1;
    outCount = 0;
    void* create = nullptr;
    void* info = nullptr;
    if (!LoadPluginLibrary(path, "CreateWriter", "GetInfoWriter", create, info)) return false;
    return RegisterWriters(reinterpret_cast<FbxWriterCreateCallback>(create),
                           reinterpret_cast<FbxPluginInfoCallback>(info), outFirst, outCount, nullptr, replace);
}

int FbxFormatRegistry::FindReaderByExtension(const char* extension) const
{
    return FindByExtension(mReaders, extension);
}

int FbxFormatRegistry::FindWriterByExtension(const char* extension) const
{
    return FindByExtension(mWriters, extension);
}

int FbxFormatRegistry::FindReaderByDescription(const char* description) const
{
    return FindByDescription(mReaders, description);
}

int FbxFormatRegistry::FindWriterByDescription(const char* description) const
{
    return FindByDescription(mWriters, description);
}

bool FbxFormatRegistry::DetectReaderFormat(const char* fileName, int& outIndex) const
{
    const char* extension = ExtensionOf(fileName);
    if (!extension) return false;
    outIndex = FindReaderByExtension(extension);
    return outIndex >= 0;
}

bool FbxFormatRegistry::DetectWriterFormat(const char* fileName, int& outIndex) const
{
    const char* extension = ExtensionOf(fileName);
    if (!extension) return false;
    outIndex = FindWriterByExtension(extension);
    return outIndex >= 0;
}

const char* FbxFormatRegistry::ReaderExtension(int index) const
{
    const FbxReaderEntry* entry = EntryAt(mReaders, index);
    return entry ? entry->extension : nullptr;
}

const char* FbxFormatRegistry::WriterExtension(int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    return entry ? entry->extension : nullptr;
}

// Null means that the index is out of range; a format registered without a description gives the
// empty text instead.
const char* FbxFormatRegistry::ReaderDescription(int index) const
{
    const FbxReaderEntry* entry = EntryAt(mReaders, index);
    return entry ? entry->description : nullptr;
}

const char* FbxFormatRegistry::WriterDescription(int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    return entry ? entry->description : nullptr;
}

// Null has two meanings here: no such index, or a writer that lists no versions.
const char* const* FbxFormatRegistry::WriterVersions(int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    return entry ? entry->versions : nullptr;
}

bool FbxFormatRegistry::ReaderIsFbx(int index) const
{
    const FbxReaderEntry* entry = EntryAt(mReaders, index);
    return entry && entry->isFbx != 0;
}

bool FbxFormatRegistry::WriterIsFbx(int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    return entry && entry->isFbx != 0;
}

bool FbxFormatRegistry::ReaderIsBuiltIn(int index) const
{
    const FbxReaderEntry* entry = EntryAt(mReaders, index);
    return entry && entry->builtIn != 0;
}

bool FbxFormatRegistry::WriterIsBuiltIn(int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    return entry && entry->builtIn != 0;
}

FbxFileReader* FbxFormatRegistry::CreateReader(FbxManager* manager, FbxImporter* importer, int index) const
{
    const FbxReaderEntry* entry = EntryAt(mReaders, index);
    if (!entry || !entry->create) return nullptr;
    // The callback gets both positions: subIndex tells the plug-in which of its formats is wanted,
    // index is the place in this table. Entry 7 that came third in its plug-in is created with 2
    // and 7.
    return entry->create(manager, importer, entry->subIndex, index);
}

FbxFileWriter* FbxFormatRegistry::CreateWriter(FbxManager* manager, FbxExporter* exporter, int index) const
{
    const FbxWriterEntry* entry = EntryAt(mWriters, index);
    if (!entry || !entry->create) return nullptr;
    return entry->create(manager, exporter, entry->subIndex, index);
}

void FbxFormatRegistry::FillReaderSettings(FbxIOSettings& settings) const
{
    // Runs per entry, not per plug-in: a plug-in with three formats has its callback called three
    // times on the same settings, so the callback must bear repetition.
    for (const FbxReaderEntry& entry : mReaders) {
        if (entry.fillSettings) entry.fillSettings(settings);
    }
}

void FbxFormatRegistry::FillWriterSettings(FbxIOSettings& settings) const
{
    for (const FbxWriterEntry& entry : mWriters) {
        if (entry.fillSettings) entry.fillSettings(settings);
    }
}

void* FbxFormatInfoAnswer(int request, const char* const* extensions, const char* const* descriptions, bool isFbx)
{
    // Static because its address is returned and read after this function has ended.
    static uint8_t fbxFlag = 1;
    switch (request) {
    case FbxInfoExtensions:
        // The cast only drops const to fit the void* result; RegisterPlugin restores it and does
        // not write through the pointer.
        return const_cast<char**>(extensions);
    case FbxInfoDescriptions:
        return const_cast<char**>(descriptions);
    case FbxInfoIsFbx:
        return isFbx ? &fbxFlag : nullptr;
    default:
        return nullptr;
    }
}

} // namespace Tessarine::fbx
