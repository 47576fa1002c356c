/*
 * Loads shared libraries, passes the reader and writer entry points they export to the format
 * registry, and wraps their descriptors in plug-in objects whose hooks are called around scene
 * reading and writing. A plug-in set makes one loader for each named folder or file, runs its load
 * and then owns it, so lookups walk the loaders and then their plug-ins in loading order. Loaders
 * and plug-ins are built in blocks from the FBX allocator and must end through the matching
 * destroy calls.
 */
#include "sdk/fbx/core/FbxPluginLoader.h"

#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxFolder.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxPathTools.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

const char* const kDefaultPluginExtension = "so";

// strcmp must not get a null pointer, so null is read as empty text. The match is exact, so "Tool"
// and "tool" differ.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// A hook of a descriptor, when it has one, with the object as the opaque pointer plug-ins take.
void CallHook(void (*hook)(void*), FbxObject* object)
{
    if (hook) hook(static_cast<void*>(object));
}

} // namespace

// ---- FbxPlugin ----

void FbxCallPlugins(const FbxManager& manager, void (FbxPlugin::*hook)(FbxObject*) const, FbxObject* object)
{
    // The pointers are gathered into a local array first, so the loop does not walk an array that
    // a hook could change. The plug-ins themselves are not copied and must outlive the loop.
    FbxDynArray<FbxPlugin*> plugins;
    manager.CollectPlugins(plugins);
    for (int i = 0; i < plugins.GetCount(); ++i) {
        if (plugins[i]) (plugins[i]->*hook)(object);
    }
}

bool FbxPlugin::Matches(const char* name, const char* version) const
{
    return SameText(Name(), name) && SameText(Version(), version);
}

void FbxPlugin::ReadBegin(FbxObject* scene) const { CallHook(mDescriptor.readBegin, scene); }

void FbxPlugin::ReadEnd(FbxObject* scene) const { CallHook(mDescriptor.readEnd, scene); }

void FbxPlugin::WriteBegin(FbxObject* scene) const { CallHook(mDescriptor.writeBegin, scene); }

void FbxPlugin::WriteEnd(FbxObject* scene) const { CallHook(mDescriptor.writeEnd, scene); }

void FbxPlugin::ReadParameters(FbxObject* parameters) const { CallHook(mDescriptor.readParameters, parameters); }

void FbxPlugin::WriteParameters(FbxObject* parameters) const { CallHook(mDescriptor.writeParameters, parameters); }

// ---- FbxPluginLoader ----

FbxPluginLoader::FbxPluginLoader(FbxFormatRegistry* registry, const char* path, const char* extension, bool folder)
    : mRegistry(registry)
    , mPath(path ? path : "")
    , mExtension(extension && *extension ? extension : kDefaultPluginExtension)
    , mFolder(folder)
{
}

FbxPluginLoader::~FbxPluginLoader() { Unload(); }

FbxPluginLoader* FbxPluginLoader::CreateForFolder(FbxFormatRegistry* registry, const char* folder,
                                                  const char* extension)
{
    // Placement new in an allocator block pairs with Destroy, which runs the destructor by hand
    // and gives the block back; a plain delete would not match.
    void* block = MemAllocate(sizeof(FbxPluginLoader));
    return block ? ::new (block) FbxPluginLoader(registry, folder, extension, true) : nullptr;
}

FbxPluginLoader* FbxPluginLoader::CreateForFile(FbxFormatRegistry* registry, const char* path)
{
    // The null extension becomes "so" in the constructor, but Load never compares it for a single
    // file, so that file may have any extension.
    void* block = MemAllocate(sizeof(FbxPluginLoader));
    return block ? ::new (block) FbxPluginLoader(registry, path, nullptr, false) : nullptr;
}

void FbxPluginLoader::Destroy(FbxPluginLoader* loader)
{
    if (!loader) return;
    loader->~FbxPluginLoader();
    MemRelease(loader);
}

FbxPluginLoader::State FbxPluginLoader::Load()
{
    if (mState != NotLoaded) return mState;
    // Set before anything is tried, so that the early returns below report a failure and only a
    // successful path overwrites it.
    mState = Failed;
    if (mPath.IsEmpty()) return mState;
    if (!mFolder) {
        if (LoadLibrary(mPath.GetChars())) mState = Loaded;
        return mState;
    }
    // Only the entries of this one folder: sub-folders are skipped, never descended into.
    if (!FbxPathTools::FolderExists(mPath.GetChars())) return mState;
    // From here the folder counts as loaded whatever its files do. LoadLibrary's answers are
    // ignored below, so one bad file among five does not stop the other four.
    mState = Loaded;
    FbxFolder listing;
    if (!listing.Open(mPath.GetChars())) return mState; // an empty folder
    do {
        // In a do-while loop, continue jumps to the condition, so Next still advances past a
        // skipped entry.
        if (listing.IsFolder()) continue;
        const char* extension = listing.GetExtension();
        if (!extension || FbxCompareNoCase(extension, mExtension.GetChars()) != 0) continue;
        FbxText name;
        listing.GetName(name);
        // The folder "C:\plug" and the name "a.so" give "C:\plug/a.so"; mixed separators are fine
        // for the path rules.
        const FbxText path = FbxPathTools::Join(mPath.GetChars(), name.GetChars());
        LoadLibrary(path.GetChars());
    } while (listing.Next());
    return mState;
}

bool FbxPluginLoader::LoadLibrary(const char* path)
{
    void* module = FbxLoadModule(path);
    if (!module) return false;
    bool isPlugin = false;
    bool hasFormats = false;

    auto createReader = reinterpret_cast<FbxReaderCreateCallback>(FbxGetModuleSymbol(module, "CreateReader"));
    auto infoReader = reinterpret_cast<FbxPluginInfoCallback>(FbxGetModuleSymbol(module, "GetInfoReader"));
    if (createReader && infoReader) {
        // Set before registration, so a library with both entry points counts as a plug-in even
        // when there is no registry or the registry takes nothing.
        isPlugin = true;
        int first = -1;
        int count = 0;
        if (mRegistry && mRegistry->RegisterReaders(createReader, infoReader, first, count, nullptr, false)) {
            mReaderFormats += count;
            // A registration that succeeds with a count of 0 leaves nothing pointing into the
            // library, so it does not pin the module.
            hasFormats = hasFormats || count > 0;
        }
    }
    auto createWriter = reinterpret_cast<FbxWriterCreateCallback>(FbxGetModuleSymbol(module, "CreateWriter"));
    auto infoWriter = reinterpret_cast<FbxPluginInfoCallback>(FbxGetModuleSymbol(module, "GetInfoWriter"));
    if (createWriter && infoWriter) {
        isPlugin = true;
        int first = -1;
        int count = 0;
        if (mRegistry && mRegistry->RegisterWriters(createWriter, infoWriter, first, count, nullptr, false)) {
            mWriterFormats += count;
            hasFormats = hasFormats || count > 0;
        }
    }
    auto describe = reinterpret_cast<FbxPluginDescriptorCallback>(FbxGetModuleSymbol(module, "GetPluginDescriptor"));
    const FbxPluginDescriptor* descriptor = describe ? describe() : nullptr;
    if (descriptor) {
        void* block = MemAllocate(sizeof(FbxPlugin));
        FbxPlugin* plugin = block ? ::new (block) FbxPlugin(*descriptor) : nullptr;
        if (plugin && mPlugins.Add(plugin) < 0) FbxDestroyOwned(plugin);
        isPlugin = isPlugin || plugin != nullptr;
    }

    // The module is recorded before its flag, and the short circuit skips both for a library that
    // is no plug-in.
    if (!isPlugin || mModules.Add(module) < 0 || mModuleHasFormats.Add(hasFormats ? 1 : 0) < 0) {
        // The two arrays are parallel and Unload indexes both with one counter. If only the flag
        // could not be added, say 3 modules against 2 flags, the last module is taken out again.
        if (mModules.GetCount() > mModuleHasFormats.GetCount()) mModules.RemoveAt(mModules.GetCount() - 1);
        // A library with registered formats stays loaded even when it was not recorded, because
        // the registry still refers to its functions.
        if (!hasFormats) FbxFreeModule(module);
        return isPlugin;
    }
    return true;
}

void FbxPluginLoader::Unload()
{
    // Plug-ins go before the modules, since their names and hooks point into library memory. The
    // state and the format counts are left as they were.
    for (int i = 0; i < mPlugins.GetCount(); ++i) FbxDestroyOwned(mPlugins[i]);
    mPlugins.Free();
    for (int i = 0; i < mModules.GetCount(); ++i) {
        if (!mModuleHasFormats[i]) FbxFreeModule(mModules[i]);
    }
    mModules.Free();
    mModuleHasFormats.Free();
}

FbxPlugin* FbxPluginLoader::PluginAt(int index) const
{
    return index >= 0 && index < mPlugins.GetCount() ? mPlugins[index] : nullptr;
}

FbxPlugin* FbxPluginLoader::FindPlugin(const char* name, const char* version) const
{
    for (int i = 0; i < mPlugins.GetCount(); ++i) {
        if (mPlugins[i]->Matches(name, version)) return mPlugins[i];
    }
    return nullptr;
}

// ---- FbxPluginSet ----

bool FbxPluginSet::Keep(FbxPluginLoader* loader)
{
    if (!loader) return false;
    // The state is taken before the loader is stored, because the loader may be destroyed just
    // below. A failed loader is stored too.
    const FbxPluginLoader::State state = loader->Load();
    if (mLoaders.Add(loader) < 0) {
        FbxPluginLoader::Destroy(loader);
        return false;
    }
    return state != FbxPluginLoader::Failed;
}

bool FbxPluginSet::LoadFolder(const char* folder, const char* extension)
{
    return Keep(FbxPluginLoader::CreateForFolder(mRegistry, folder, extension));
}

bool FbxPluginSet::LoadFile(const char* path) { return Keep(FbxPluginLoader::CreateForFile(mRegistry, path)); }

void FbxPluginSet::UnloadAll()
{
    for (int i = 0; i < mLoaders.GetCount(); ++i) FbxPluginLoader::Destroy(mLoaders[i]);
    mLoaders.Free();
}

int FbxPluginSet::PluginCount() const
{
    int count = 0;
    for (int i = 0; i < mLoaders.GetCount(); ++i) count += mLoaders[i]->PluginCount();
    return count;
}

int FbxPluginSet::CollectPlugins(FbxDynArray<FbxPlugin*>& out) const
{
    out.Free();
    for (int i = 0; i < mLoaders.GetCount(); ++i) {
        for (int j = 0; j < mLoaders[i]->PluginCount(); ++j) {
            // When the array cannot grow, the answer is the number gathered so far, so it still
            // matches the array's contents.
            if (out.Add(mLoaders[i]->PluginAt(j)) < 0) return out.GetCount();
        }
    }
    return out.GetCount();
}

FbxPlugin* FbxPluginSet::FindPlugin(const char* name, const char* version) const
{
    for (int i = 0; i < mLoaders.GetCount(); ++i) {
        // When two loaders hold the same name and version, the one named first wins.
        if (FbxPlugin* plugin = mLoaders[i]->FindPlugin(name, version)) return plugin;
    }
    return nullptr;
}

} // namespace Tessarine::fbx
