/*
 * Routes memory requests, writer details and failure reports to the host that is set, with a
 * built-in host as the fallback. The free functions look the host up on each call, so a block has
 * to be freed under a host whose MemFree fits the allocation.
 */
#include "sdk/c4dfile/Host.h"

#include "platform/os/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{
Host g_defaultHost;
// Null means that no host is set; GetHost then answers with g_defaultHost.
std::atomic<Host*> g_host{nullptr};

bool FailureOutputWanted()
{
    const char* value = std::getenv("TESSARINE_DEBUG_OUTPUT");
    return value && std::strcmp(value, "1") == 0;
}
} // namespace

void* Host::MemAlloc(int64_t size)
{
    if (size < 0) return nullptr;
    return std::malloc(size_t(size));
}

void* Host::MemAllocClear(int64_t size)
{
    if (size < 0) return nullptr;
    return std::calloc(1, size_t(size));
}

void Host::MemFree(void* block)
{
    std::free(block);
}

void Host::ReportFailure(int32_t line, const char* sourceFile)
{
    // The environment is read once, at the first report; later changes have no effect.
    static const bool wanted = FailureOutputWanted();
    if (!wanted) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s(%d): failure\n", sourceFile ? sourceFile : "?", int(line));
    Platform::OutputDebugString(text);
}

Host& GetHost()
{
    // Acquire pairs with the release in SetHost: a thread that sees the new pointer also sees the
    // host as it was set up before the call.
    Host* host = g_host.load(std::memory_order_acquire);
    return host ? *host : g_defaultHost;
}

void SetHost(Host* host)
{
    g_host.store(host, std::memory_order_release);
}

void* HostAlloc(int64_t size)
{
    return GetHost().MemAlloc(size);
}

void* HostAllocClear(int64_t size)
{
    return GetHost().MemAllocClear(size);
}

void HostGetWriterInfo(int32_t& id, GeString& name)
{
    GetHost().GetWriterInfo(id, name);
}

void ReportFailure(int32_t line, const char* sourceFile)
{
    GetHost().ReportFailure(line, sourceFile);
}

} // namespace Tessarine::c4dfile
