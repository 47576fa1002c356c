#pragma once
// The global functions of every script context ("Log", the file, socket,
// HTTP and JSON functions, the player's time controls and the graphics
// device facts), the Resource object and the HTTP client the scripts share.
// None of them throws into the script: failures give undefined, false or 0.

#include <js/TypeDecls.h>

struct JSFunctionSpec;

namespace Tessarine::Core {
class HttpClient;
}

namespace Tessarine::V8 {

// The sixteen functions, in the order they are set on the global.
extern const JSFunctionSpec kGlobalFunctions[];

// The shared HTTP client: each live script holds one use; the last release
// destroys it and the next acquire makes a new one.
Core::HttpClient* AcquireSharedHttpClient();
void ReleaseSharedHttpClient(Core::HttpClient* client);
Core::HttpClient* GetSharedHttpClient();

// Document.FindResourceByName: a Resource object for the first resource
// whose file name (with extension, folders dropped) matches, ignoring case.
bool DocumentFindResourceByName(JSContext* cx, unsigned argc, JS::Value* vp);

} // namespace Tessarine::V8
