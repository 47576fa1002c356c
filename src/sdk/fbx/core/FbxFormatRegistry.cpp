#include "sdk/fbx/core/FbxFormatRegistry.h"

#include "sdk/fbx/3ds/FbxFileReader3ds.h"
#include "sdk/fbx/alembic/FbxFileReaderAlembic.h"
#include "sdk/fbx/collada/FbxColladaFormats.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/dxf/FbxDxfFormats.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/zip/FbxFileReaderZip.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// Lower-casing compare in the "C" locale; null texts never match.
bool SameTextNoCase(const char* a, const char* b) { return a && b && FbxCompareNoCase(a, b) == 0; }

// The text after the last '.', or null when the name has none.
const char* ExtensionOf(const char* fileName)
{
    if (!fileName) return nullptr;
    const char* dot = std::strrchr(fileName, '.');
    return dot ? dot + 1 : nullptr;
}

// ---- Built-in plug-ins: the FBX, COLLADA and motion readers create their readers; the other formats' entries
// carry their information only until their readers and writers exist. ----

#define TESS_FBX_READER_PLUGIN(Fn, ext, desc)                                                                          \
    void* Fn(int request, int)                                                                                         \
    {                                                                                                                  \
        static const char* const extensions[] = {ext, nullptr};                                                        \
        static const char* const descriptions[] = {desc, nullptr};                                                     \
        return FbxFormatInfoAnswer(request, extensions, descriptions);                                                 \
    }

void* FbxReaderInfo(int request, int)
{
    static const char* const extensions[] = {"fbx", nullptr};
    static const char* const descriptions[] = {"FBX (*.fbx)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions, true);
}

TESS_FBX_READER_PLUGIN(AbcReaderInfo, "abc", "Alembic ABC (*.abc)")
TESS_FBX_READER_PLUGIN(BvhReaderInfo, "bvh", "Biovision BVH (*.bvh)")
TESS_FBX_READER_PLUGIN(HtrReaderInfo, "htr", "Motion Analysis HTR (*.htr)")
TESS_FBX_READER_PLUGIN(TrcReaderInfo, "trc", "Motion Analysis TRC (*.trc)")
TESS_FBX_READER_PLUGIN(AsfReaderInfo, "asf", "Acclaim ASF (*.asf)")
TESS_FBX_READER_PLUGIN(AmcReaderInfo, "amc", "Acclaim AMC (*.amc)")
TESS_FBX_READER_PLUGIN(C3dReaderInfo, "c3d", "Vicon C3D (*.c3d)")
TESS_FBX_READER_PLUGIN(AoaReaderInfo, "aoa", "Adaptive Optics AOA (*.aoa)")
TESS_FBX_READER_PLUGIN(McdReaderInfo, "mcd", "Superfluo MCD (*.mcd)")
TESS_FBX_READER_PLUGIN(ZipReaderInfo, "zip", "(*.zip)")

// Writers of the other formats answer like readers: no versions.
TESS_FBX_READER_PLUGIN(BvhWriterInfo, "bvh", "Biovision BVH (*.bvh)")
TESS_FBX_READER_PLUGIN(HtrWriterInfo, "htr", "Motion Analysis HTR (*.htr)")
TESS_FBX_READER_PLUGIN(TrcWriterInfo, "trc", "Motion Analysis TRC (*.trc)")
TESS_FBX_READER_PLUGIN(AsfWriterInfo, "asf", "Acclaim ASF (*.asf)")
TESS_FBX_READER_PLUGIN(AmcWriterInfo, "amc", "Acclaim AMC (*.amc)")
TESS_FBX_READER_PLUGIN(C3dWriterInfo, "c3d", "Vicon C3D (*.c3d)")
TESS_FBX_READER_PLUGIN(AoaWriterInfo, "aoa", "Adaptive Optics AOA (*.aoa)")
TESS_FBX_READER_PLUGIN(McdWriterInfo, "mcd", "Superfluo MCD (*.mcd)")

#undef TESS_FBX_READER_PLUGIN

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
    outFirst = -1;
    outCount = 0;
    if (!info) return false;
    const auto* extensions = static_cast<const char* const*>(info(FbxInfoExtensions, 0));
    const auto* descriptions = static_cast<const char* const*>(info(FbxInfoDescriptions, 0));
    if (!extensions) return false;
    const int32_t first = table.GetCount();
    for (int p = 0; extensions[p]; ++p) {
        Entry entry;
        entry.extension = extensions[p];
        // A plug-in without descriptions still registers its formats, under an empty description.
        entry.description = (descriptions && descriptions[p]) ? descriptions[p] : "";
        if constexpr (requires { entry.versions; }) {
            entry.versions = static_cast<const char* const*>(info(FbxInfoVersions, p));
        }
        entry.create = create;
        entry.fillSettings = fill;
        entry.firstIndex = first;
        entry.subIndex = p;
        const auto* fbxByte = static_cast<const uint8_t*>(info(FbxInfoIsFbx, p));
        entry.isFbx = fbxByte ? *fbxByte : 0;
        entry.builtIn = builtIn;

        int placed = -1;
        if (replace) {
            placed = FindByExtension(table, entry.extension);
            if (placed >= 0) table[placed] = entry;
        }
        if (placed < 0) {
            placed = table.Add(entry);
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
    if (!create || !info) {
        FbxFreeModule(library);
        return false;
    }
    return true;
}

} // namespace

FbxFormatRegistry::FbxFormatRegistry() { RegisterBuiltInFormats(); }

FbxFormatRegistry::~FbxFormatRegistry() = default;

void FbxFormatRegistry::RegisterBuiltInFormats()
{
    mRegisteringBuiltIns = 1;
    int first = -1;
    int count = 0;
    if (RegisterReaders(CreateFbxReader, FbxReaderInfo, first, count, nullptr, false) && first >= 0)
        mNativeReader = first;
    RegisterDxfReader(*this, first, count);
    RegisterObjReader(*this, first, count);
    Register3dsReader(*this, first, count);
    RegisterColladaReader(*this, first, count);
    // The remaining formats in their fixed order; the zip reader then takes its entry's place. The motion formats
    // add their options to every new IO-settings tree.
    const FbxSettingsFillCallback motionImport = FillMotionImportOptions;
    const struct {
        FbxReaderCreateCallback create;
        FbxPluginInfoCallback info;
        FbxSettingsFillCallback fill;
    } otherReaders[] = {
            {CreateAlembicReader, AbcReaderInfo, nullptr},    {CreateBvhReader, BvhReaderInfo, motionImport},
            {CreateHtrReader, HtrReaderInfo, motionImport},   {CreateTrcReader, TrcReaderInfo, motionImport},
            {CreateAsfReader, AsfReaderInfo, motionImport},   {CreateAmcReader, AmcReaderInfo, motionImport},
            {CreateC3dReader, C3dReaderInfo, motionImport},   {CreateAoaReader, AoaReaderInfo, motionImport},
            {CreateMcdReader, McdReaderInfo, motionImport},   {nullptr, ZipReaderInfo, nullptr},
    };
    for (const auto& reader : otherReaders)
        RegisterReaders(reader.create, reader.info, first, count, reader.fill, false);
    RegisterZipReader(*this, first, count);
    // The FBX 7 writers, then the FBX 6 writers; the first FBX 7 entry is the native writer.
    if (RegisterFbxWriter7(*this, first, count) && first >= 0) mNativeWriter = first;
    RegisterFbxWriter6(*this, first, count);
    RegisterDxfWriter(*this, first, count);
    RegisterObjWriter(*this, first, count);
    Register3dsWriter(*this, first, count);
    RegisterColladaWriter(*this, first, count);
    const struct {
        FbxWriterCreateCallback create;
        FbxPluginInfoCallback info;
    } motionWriters[] = {
            {CreateBvhWriter, BvhWriterInfo}, {CreateHtrWriter, HtrWriterInfo}, {CreateTrcWriter, TrcWriterInfo},
            {CreateAsfWriter, AsfWriterInfo}, {CreateAmcWriter, AmcWriterInfo}, {CreateC3dWriter, C3dWriterInfo},
            {CreateAoaWriter, AoaWriterInfo}, {CreateMcdWriter, McdWriterInfo},
    };
    for (const auto& writer : motionWriters)
        RegisterWriters(writer.create, writer.info, first, count, FillMotionExportOptions, false);
    mRegisteringBuiltIns = 0;
}

bool FbxFormatRegistry::RegisterReaders(FbxReaderCreateCallback create, FbxPluginInfoCallback info, int& outFirst,
                                        int& outCount, FbxSettingsFillCallback fill, bool replace)
{
    return RegisterPlugin(mReaders, create, info, outFirst, outCount, fill, replace, mRegisteringBuiltIns);
}

bool FbxFormatRegistry::RegisterWriters(FbxWriterCreateCallback create, FbxPluginInfoCallback info, int& outFirst,
                                        int& outCount, FbxSettingsFillCallback fill, bool replace)
{
    return RegisterPlugin(mWriters, create, info, outFirst, outCount, fill, replace, mRegisteringBuiltIns);
}

bool FbxFormatRegistry::RegisterReadersFromLibrary(const char* path, int& outFirst, int& outCount, bool replace)
{
    outFirst = -1;
    outCount = 0;
    void* create = nullptr;
    void* info = nullptr;
    if (!LoadPluginLibrary(path, "CreateReader", "GetInfoReader", create, info)) return false;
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
    static uint8_t fbxFlag = 1;
    switch (request) {
    case FbxInfoExtensions:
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
