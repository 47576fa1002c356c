#pragma once
// The host interface of the Cinema 4D file library: the memory hooks every
// allocation of the library goes through, the writing application's
// details, the factories of the element classes the host wants to see in a
// document, and the failure report. The library installs a default host of
// its own classes, so it works without the engine bridge; a host replaces it
// with SetHost before it opens the first file.

#include <cstdint>

namespace Tessarine::c4dfile
{

class GeString;
class RootObject;
class RootMaterial;
class RootLayer;
class RootRenderData;
class RootViewPanel;
class LayerObject;
class RenderData;
class GeListNode;
class NodeData;

class Host
{
public:
    virtual ~Host() = default;

    // Memory: malloc and free of the process heap by default. A size that is
    // negative gives null.
    virtual void* MemAlloc(int64_t size);
    virtual void* MemAllocClear(int64_t size);
    virtual void MemFree(void* block);

    // The program that writes a file: id 0 and "Commandline Example".
    virtual void GetWriterInfo(int32_t& id, GeString& name);

    // Root lists and elements of the host's classes (the library's own in
    // the default host). Null when memory runs out.
    virtual RootObject* NewRootObject();
    virtual RootMaterial* NewRootMaterial();
    virtual RootLayer* NewRootLayer();
    virtual RootRenderData* NewRootRenderData();
    virtual RootViewPanel* NewRootViewPanel();
    virtual LayerObject* NewLayer();
    virtual RenderData* NewRenderData();
    // The object list's element factory: null makes the reader skip the
    // member.
    virtual GeListNode* AllocElement(int32_t type);
    // Class data of objects and plug-in tags: `known` 0 for a type the host
    // does not know (and null), 1 otherwise (null only when memory runs out).
    virtual NodeData* AllocNodeData(int32_t type, int32_t& known);
    virtual NodeData* AllocTagData(int32_t pluginId, int32_t& known);

    // Called at every failure point of the library with the source name and
    // a line; it changes nothing. The default writes one line to the
    // debugger output when TESSARINE_DEBUG_OUTPUT asks for it.
    virtual void ReportFailure(int32_t line, const char* sourceFile);
};

// The host in use (the default host until SetHost). SetHost(nullptr) brings
// the default back; the caller keeps the host alive while it is set.
Host& GetHost();
void SetHost(Host* host);

// The memory hooks as the library's code calls them.
void* HostAlloc(int64_t size);
void* HostAllocClear(int64_t size);
// Frees the block the variable holds, if any, sets it to null and returns
// the old pointer (for comparison only: it no longer points at anything).
template <typename T> T* HostFree(T*& block)
{
    T* old = block;
    if (block) {
        GetHost().MemFree(const_cast<void*>(static_cast<const void*>(block)));
        block = nullptr;
    }
    return old;
}
void HostGetWriterInfo(int32_t& id, GeString& name);

// The library's failure report ("source\b3d_file" for the file layer).
void ReportFailure(int32_t line, const char* sourceFile);

// A failure report naming this line of the calling file.
#define C4D_REPORT_FAILURE(source) ::Tessarine::c4dfile::ReportFailure(__LINE__, (source))

} // namespace Tessarine::c4dfile
