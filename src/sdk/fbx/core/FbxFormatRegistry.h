#pragma once
// The manager's table of file formats that can be read and written. Each format is an entry with an extension,
// a description and a creation callback; its position in its table is its format index. Readers and writers come
// in plug-ins: one plug-in contributes one or more consecutive formats through an information callback (its
// extensions, descriptions and writer versions) and a creation callback (a reader or writer for one of them).

#include "sdk/fbx/core/FbxDynArray.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxManager;
class FbxImporter;
class FbxExporter;
class FbxFileReader;
class FbxFileWriter;
class FbxIOSettings;

// Requests of a plug-in's information callback (the second argument is the format's position in the plug-in).
enum FbxPluginInfoRequest : int {
    FbxInfoExtensions = 0,   // null-terminated array of extensions
    FbxInfoDescriptions = 1, // array of descriptions, same order
    FbxInfoVersions = 2,     // writers: null-terminated array of version identifiers for the position, or null
    FbxInfoVersionLabels = 3,
    FbxInfoVersionNotes = 4,
    FbxInfoIsFbx = 0xFBFB // pointer to one byte: 1 when the plug-in's formats are FBX formats
};

using FbxReaderCreateCallback = FbxFileReader* (*)(FbxManager* manager, FbxImporter* importer, int subIndex,
                                                   int formatIndex);
using FbxWriterCreateCallback = FbxFileWriter* (*)(FbxManager* manager, FbxExporter* exporter, int subIndex,
                                                   int formatIndex);
using FbxPluginInfoCallback = void* (*)(int request, int position);
using FbxSettingsFillCallback = void (*)(FbxIOSettings& settings);

// What an information callback answers for plug-ins without versions: the null-terminated extension and description
// lists, the FBX flag when isFbx is set, null for every other request.
void* FbxFormatInfoAnswer(int request, const char* const* extensions, const char* const* descriptions,
                          bool isFbx = false);

struct FbxReaderEntry {
    const char* extension = nullptr;   // not owned
    const char* description = nullptr; // not owned
    FbxReaderCreateCallback create = nullptr;
    FbxSettingsFillCallback fillSettings = nullptr;
    int32_t firstIndex = -1; // the reader count when the plug-in began to register
    int32_t subIndex = 0;    // the format's position in its plug-in
    uint8_t isFbx = 0;
    uint8_t builtIn = 0;
};

struct FbxWriterEntry {
    const char* extension = nullptr;
    const char* description = nullptr;
    const char* const* versions = nullptr; // null-terminated list, or null
    FbxWriterCreateCallback create = nullptr;
    FbxSettingsFillCallback fillSettings = nullptr;
    int32_t firstIndex = -1;
    int32_t subIndex = 0;
    uint8_t isFbx = 0;
    uint8_t builtIn = 0;
};

class FbxFormatRegistry {
public:
    // Registers the built-in readers and writers at once.
    FbxFormatRegistry();
    virtual ~FbxFormatRegistry();
    FbxFormatRegistry(const FbxFormatRegistry&) = delete;
    FbxFormatRegistry& operator=(const FbxFormatRegistry&) = delete;

    // One plug-in. outFirst is the index of the first entry placed (-1 when none), outCount the entries placed.
    // With replace, an entry whose extension is already known takes the place of the first such entry.
    bool RegisterReaders(FbxReaderCreateCallback create, FbxPluginInfoCallback info, int& outFirst, int& outCount,
                         FbxSettingsFillCallback fill, bool replace);
    bool RegisterWriters(FbxWriterCreateCallback create, FbxPluginInfoCallback info, int& outFirst, int& outCount,
                         FbxSettingsFillCallback fill, bool replace);
    // A plug-in library exporting "CreateReader" and "GetInfoReader" ("CreateWriter" and "GetInfoWriter"). The
    // library stays loaded: the entries point into it. False when it cannot be loaded or lacks an entry point.
    bool RegisterReadersFromLibrary(const char* path, int& outFirst, int& outCount, bool replace);
    bool RegisterWritersFromLibrary(const char* path, int& outFirst, int& outCount, bool replace);

    // Case-insensitive look-ups; the first match in index order, else -1.
    int FindReaderByExtension(const char* extension) const;
    int FindWriterByExtension(const char* extension) const;
    int FindReaderByDescription(const char* description) const;
    int FindWriterByDescription(const char* description) const;
    // The extension after the last '.': false when the name has none (outIndex untouched) or it is unknown
    // (outIndex -1).
    bool DetectReaderFormat(const char* fileName, int& outIndex) const;
    bool DetectWriterFormat(const char* fileName, int& outIndex) const;

    int ReaderCount() const { return mReaders.GetCount(); }
    int WriterCount() const { return mWriters.GetCount(); }
    const char* ReaderExtension(int index) const;
    const char* WriterExtension(int index) const;
    const char* ReaderDescription(int index) const;
    const char* WriterDescription(int index) const;
    const char* const* WriterVersions(int index) const;
    bool ReaderIsFbx(int index) const;
    bool WriterIsFbx(int index) const;
    bool ReaderIsBuiltIn(int index) const;
    bool WriterIsBuiltIn(int index) const;
    int NativeReader() const { return mNativeReader; }
    int NativeWriter() const { return mNativeWriter; }

    // Null for an index out of range or an entry without a creation callback.
    FbxFileReader* CreateReader(FbxManager* manager, FbxImporter* importer, int index) const;
    FbxFileWriter* CreateWriter(FbxManager* manager, FbxExporter* exporter, int index) const;

    // Every entry's fill-settings callback in index order.
    void FillReaderSettings(FbxIOSettings& settings) const;
    void FillWriterSettings(FbxIOSettings& settings) const;

private:
    // The library's own formats, in their fixed order. Defined with the formats, above them all
    // (formats/FbxFormatRegistryBuiltIns.cpp): the table itself names none.
    void RegisterBuiltInFormats();

    FbxDynArray<FbxReaderEntry> mReaders;
    FbxDynArray<FbxWriterEntry> mWriters;
    int32_t mNativeReader = -1;
    int32_t mNativeWriter = -1;
    uint8_t mRegisteringBuiltIns = 0;
};

} // namespace Tessarine::fbx
