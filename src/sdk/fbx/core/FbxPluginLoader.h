#pragma once
// Plug-in libraries: shared libraries that add file formats (readers and writers) to the manager's format registry
// and extension plug-ins that readers and writers tell when a scene is read or written.
//
// A library is a plug-in when it exports at least one of:
//   "CreateReader" and "GetInfoReader"  readers, registered through the format registry;
//   "CreateWriter" and "GetInfoWriter"  writers, likewise;
//   "GetPluginDescriptor"               extension plug-in: a function without arguments answering a pointer to an
//                                       FbxPluginDescriptor that stays valid while the library is loaded.
// A library exporting none of them is released at once.
//
// Libraries are only ever loaded from the folder or the file the application names: a folder loader loads the
// files of that one folder whose extension matches (no sub-folders, no other folders).

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxFormatRegistry;
class FbxManager;
class FbxObject;

extern "C" {
// An extension plug-in as a library describes it (C layout: plug-ins may be written in C). Every hook may be null;
// objects are handed over as opaque pointers to FbxObject.
struct FbxPluginDescriptor {
    const char* name;
    const char* version;
    void (*readBegin)(void* scene);
    void (*readEnd)(void* scene);
    void (*writeBegin)(void* scene);
    void (*writeEnd)(void* scene);
    // The reader hands the parameter object it filled from the file; the writer hands an empty one to fill.
    void (*readParameters)(void* object);
    void (*writeParameters)(void* object);
};
using FbxPluginDescriptorCallback = const FbxPluginDescriptor* (*)();
}

// One extension plug-in: its name and version and its hooks.
class FbxPlugin {
public:
    // The descriptor is copied; its texts must stay valid while the plug-in exists.
    explicit FbxPlugin(const FbxPluginDescriptor& descriptor) : mDescriptor(descriptor) {}

    const char* Name() const { return mDescriptor.name ? mDescriptor.name : ""; }
    const char* Version() const { return mDescriptor.version ? mDescriptor.version : ""; }
    // Both texts equal (null counts as empty).
    bool Matches(const char* name, const char* version) const;

    void ReadBegin(FbxObject* scene) const;
    void ReadEnd(FbxObject* scene) const;
    void WriteBegin(FbxObject* scene) const;
    void WriteEnd(FbxObject* scene) const;
    void ReadParameters(FbxObject* parameters) const;
    void WriteParameters(FbxObject* parameters) const;

private:
    FbxPluginDescriptor mDescriptor;
};

// Calls one hook (&FbxPlugin::ReadBegin, ...) of every extension plug-in the manager holds, in loading order.
void FbxCallPlugins(const FbxManager& manager, void (FbxPlugin::*hook)(FbxObject*) const, FbxObject* object);

class FbxPluginLoader {
public:
    enum State : int32_t {
        NotLoaded = 0,
        Loaded = 1,
        Failed = 2,
    };

    // The extension filter has no dot ("so"); null or empty means "so". Formats go to the registry (none when it is
    // null).
    static FbxPluginLoader* CreateForFolder(FbxFormatRegistry* registry, const char* folder,
                                            const char* extension = nullptr);
    static FbxPluginLoader* CreateForFile(FbxFormatRegistry* registry, const char* path);
    // Unloads and frees the loader; nothing for null.
    static void Destroy(FbxPluginLoader* loader);

    FbxPluginLoader(const FbxPluginLoader&) = delete;
    FbxPluginLoader& operator=(const FbxPluginLoader&) = delete;

    // Loads the folder's matching files, or the one file; later calls (after Unload too) answer the first call's
    // state without loading again. Failed
    // when the folder cannot be listed (a null or empty folder names none) or the file is not a plug-in; a folder
    // without plug-ins is loaded with nothing in it.
    State Load();
    // Drops the extension plug-ins and releases the libraries that registered no formats (the registry's entries
    // point into the others, which stay loaded until the process ends).
    void Unload();
    State GetState() const { return mState; }

    int PluginCount() const { return mPlugins.GetCount(); }
    FbxPlugin* PluginAt(int index) const;
    // The first plug-in whose name and version both equal the texts, else null.
    FbxPlugin* FindPlugin(const char* name, const char* version) const;
    // The libraries kept loaded, and the formats they added.
    int LibraryCount() const { return mModules.GetCount(); }
    int ReaderFormatCount() const { return mReaderFormats; }
    int WriterFormatCount() const { return mWriterFormats; }

private:
    FbxPluginLoader(FbxFormatRegistry* registry, const char* path, const char* extension, bool folder);
    ~FbxPluginLoader();

    // Loads one library; false when it cannot be loaded or exports no plug-in entry point.
    bool LoadLibrary(const char* path);

    FbxFormatRegistry* mRegistry;
    FbxText mPath;
    FbxText mExtension;
    bool mFolder;
    State mState = NotLoaded;
    FbxDynArray<void*> mModules;
    // Per module: whether formats point into it.
    FbxDynArray<uint8_t> mModuleHasFormats;
    FbxDynArray<FbxPlugin*> mPlugins;
    int32_t mReaderFormats = 0;
    int32_t mWriterFormats = 0;
};

// The plug-in loaders of one manager: every folder and file the application named, in the order they were named,
// each kept whatever its load gave. The manager's plug-in calls are these.
class FbxPluginSet {
public:
    explicit FbxPluginSet(FbxFormatRegistry* registry) : mRegistry(registry) {}
    ~FbxPluginSet() { UnloadAll(); }
    FbxPluginSet(const FbxPluginSet&) = delete;
    FbxPluginSet& operator=(const FbxPluginSet&) = delete;

    // Loads the named folder (files of that extension, "so" when null) or the one file; false only when the load
    // failed (or no loader could be made).
    bool LoadFolder(const char* folder, const char* extension = nullptr);
    bool LoadFile(const char* path);
    // Unloads and destroys every loader.
    void UnloadAll();

    // The extension plug-ins of every loader, in loading order.
    int PluginCount() const;
    // Replaces the array's contents with them; their number.
    int CollectPlugins(FbxDynArray<FbxPlugin*>& out) const;
    FbxPlugin* FindPlugin(const char* name, const char* version) const;
    int LoaderCount() const { return mLoaders.GetCount(); }

private:
    bool Keep(FbxPluginLoader* loader);

    FbxFormatRegistry* mRegistry;
    FbxDynArray<FbxPluginLoader*> mLoaders;
};

} // namespace Tessarine::fbx
