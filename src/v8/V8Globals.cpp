/*
 * Implements the functions scripts call as globals, for logging, files, sockets, HTTP, JSON,
 * playback and the render device, together with the resource lookup of Document and the reload of
 * Resource. Each native first stores a default result, or computes the answer directly, and
 * returns true even on failure, so a script sees undefined or false rather than an exception. The
 * HTTP functions share one reference-counted client, which exists just between
 * AcquireSharedHttpClient and the matching last ReleaseSharedHttpClient. The tables at the end map
 * script names to the natives; V8Context installs the global one on each new global object.
 */
#include "v8/V8Globals.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/FileUtils.h"
#include "core/system/HttpClient.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/jsonxx/jsonxx.h"
#include "platform/os/FileSystem.h"
#include "v8/ScriptSocket.h"
#include "v8/V8BaseScript.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/Value.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include <strings.h>

#include <cstring>
#include <memory>

namespace Tessarine::V8 {

namespace {

// Owned through the count below: set by the first acquire and null again after the last release.
// The count has no lock, so acquire and release belong on one thread.
Core::HttpClient* g_httpClient = nullptr;
uint32_t g_httpUsers = 0;

bool Log(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (const std::optional<std::string> text = ArgUtf8(cx, args, 0)) V8BaseScript::LogScriptMessage(text->c_str());
    return true;
}

// Returns an array of paths, or undefined when nothing matches, so a script has to test the result
// before reading its length.
bool GetDirectoryFileList(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    const std::optional<std::string> folder = ArgUtf8(cx, args, 0);
    if (!folder) return true;
    // A pattern that is missing or gives no text falls back to "*.*".
    const std::string pattern = ArgUtf8(cx, args, 1).value_or("*.*");
    DynamicArray<Core::FileListEntry> entries;
    Core::ListFiles(*folder, pattern, entries, false);
    if (entries.GetCount() == 0) return true;
    // Rooted because creating the path strings in the loop can start a garbage collection, which
    // could otherwise free or move the array.
    JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
    if (!array) {
        JS_ClearPendingException(cx);
        return true;
    }
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        JS::RootedString path(cx, NewUtf8String(cx, entries[i].path));
        if (!path || !JS_SetElement(cx, array, uint32_t(i), path)) {
            // The return value is still undefined here, so a half-filled array is dropped rather
            // than handed to the script.
            JS_ClearPendingException(cx);
            return true;
        }
    }
    args.rval().setObject(*array);
    return true;
}

bool FileOrDirectoryExists(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const std::optional<std::string> path = ArgUtf8(cx, args, 0);
    Platform::FileInfo info;
    // The file information is fetched just for the success of the call; its contents are not used.
    args.rval().setBoolean(path && !path->empty() && Platform::GetFileInfo(*path, info));
    return true;
}

bool GetFileModifiedDate(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    const std::optional<std::string> path = ArgUtf8(cx, args, 0);
    Platform::FileInfo info;
    // The time is read after GetFileInfo has succeeded, so a path that can't be looked up gives
    // undefined and not an unfilled value.
    if (path && !path->empty() && Platform::GetFileInfo(*path, info)) args.rval().setNumber(double(info.lastWriteTime));
    return true;
}

bool SocketConnect(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (args.length() < 2) return true;
    const std::optional<int32_t> port = ArgInt32(cx, args, 1);
    const std::optional<std::string> host = ArgUtf8(cx, args, 0);
    if (!port || *port == 0 || !host || host->empty()) return true;
    std::unique_ptr<ScriptSocket> socket = ScriptSocket::Open(*port);
    if (!socket) return true;
    // release() ends the unique_ptr's ownership before the call, so the socket is no longer freed
    // when this function returns.
    if (JSObject* object = NewSocketObject(cx, socket.release())) args.rval().setObject(*object);
    return true;
}

// Gives the response body as text. An empty body and a failed request both give undefined, so a
// script can't tell them apart.
bool HTTPGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    const std::optional<std::string> url = ArgUtf8(cx, args, 0);
    // This does not create a client: unless something holds one through AcquireSharedHttpClient it
    // is null, and the HTTP functions then do nothing and return undefined.
    Core::HttpClient* client = GetSharedHttpClient();
    if (!url || url->empty() || !client || !client->Get(*url)) return true;
    // Cut at the first zero byte.
    const std::string body(client->GetResponse().c_str());
    if (!body.empty()) ReturnUtf8(cx, args, body);
    return true;
}

// The url and path arguments of the download functions, both non-empty.
bool UrlAndPath(JSContext* cx, const JS::CallArgs& args, std::string& url, std::string& path)
{
    if (args.length() < 2) return false;
    const std::optional<std::string> urlText = ArgUtf8(cx, args, 0);
    const std::optional<std::string> pathText = ArgUtf8(cx, args, 1);
    if (!urlText || urlText->empty() || !pathText || pathText->empty()) return false;
    // Written once both arguments have passed, so a false answer leaves the caller's strings
    // untouched.
    url = *urlText;
    path = *pathText;
    return true;
}

bool HTTPGetFile(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    std::string url, path;
    Core::HttpClient* client = GetSharedHttpClient();
    // Success gives true but failure gives undefined, not false: a plain truth test works in
    // script, a comparison with false does not.
    if (client && UrlAndPath(cx, args, url, path) && client->GetFile(url, path)) args.rval().setBoolean(true);
    return true;
}

bool HTTPReadImageFile(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    std::string url, path;
    Core::HttpClient* client = GetSharedHttpClient();
    if (client && UrlAndPath(cx, args, url, path) && client->DownloadFile(url, path)) args.rval().setBoolean(true);
    return true;
}

bool HTTPPost(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    std::string url, data;
    Core::HttpClient* client = GetSharedHttpClient();
    // UrlAndPath serves here with the post data as its second argument, so an empty body is
    // refused just as an empty path is.
    if (client && UrlAndPath(cx, args, url, data) && client->Post(url, data)) args.rval().setBoolean(true);
    return true;
}

// (url, fileField, filePath) or (url, extraField, extraValue, fileField, filePath).
bool HTTPPostFile(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    Core::HttpClient* client = GetSharedHttpClient();
    if (!client || args.length() < 3) return true;
    // The extra pair needs at least five arguments. With four, the call is read as the
    // three-argument form: field from 1, path from 2, and the fourth is ignored.
    const bool extra = args.length() >= 5;
    const std::optional<std::string> url = ArgUtf8(cx, args, 0);
    // In the short form the extra name and value are empty strings rather than nullopt, so they
    // pass the check below and reach PostFile empty.
    const std::optional<std::string> extraName = extra ? ArgUtf8(cx, args, 1) : std::string();
    const std::optional<std::string> extraValue = extra ? ArgUtf8(cx, args, 2) : std::string();
    const std::optional<std::string> field = ArgUtf8(cx, args, extra ? 3 : 1);
    const std::optional<std::string> path = ArgUtf8(cx, args, extra ? 4 : 2);
    // The url and the path must be non-empty; the field names and the extra value may be empty as
    // long as they convert to text.
    if (!url || url->empty() || !extraName || !extraValue || !field || !path || path->empty()) return true;
    if (client->PostFile(*url, *extraName, *extraValue, *field, *path)) args.rval().setBoolean(true);
    return true;
}

// Declared ahead because it and the two container converters call each other, down through nested
// objects and arrays. False, or null from the converters, means a failure that ends the whole
// conversion; ParseJSON clears the exception at the top.
bool ToScriptValue(JSContext* cx, const jsonxx::Value& value, JS::MutableHandleValue out);

// The members in the object's own (key) order; null members are left out.
JSObject* ToScriptObject(JSContext* cx, const jsonxx::Object& object)
{
    // The result is rooted since converting members allocates. The bare pointer returned at the
    // end is no longer protected, so the caller has to store it before anything else allocates.
    JS::RootedObject result(cx, JS_NewPlainObject(cx));
    if (!result) return nullptr;
    for (const auto& [key, member] : object.kv_map()) {
        if (member->is<jsonxx::Null>()) continue;
        JS::RootedValue value(cx);
        if (!ToScriptValue(cx, *member, &value)) return nullptr;
        JS::RootedString name(cx, NewUtf8String(cx, key));
        JS::RootedId id(cx);
        // Defined, not assigned: a member named "__proto__" is an own property.
        if (!name || !JS_StringToId(cx, name, &id) || !JS_DefinePropertyById(cx, result, id, value, JSPROP_ENUMERATE))
            return nullptr;
    }
    return result;
}

// Elements by index; a null element leaves its index empty.
JSObject* ToScriptArray(JSContext* cx, const jsonxx::Array& array)
{
    JS::RootedObject result(cx, JS::NewArrayObject(cx, 0));
    if (!result) return nullptr;
    const jsonxx::Array::container& values = array.values();
    for (size_t i = 0; i < values.size(); ++i) {
        // Skipping keeps the other indices in place: [1, null, 3] has length 3 with nothing at
        // index 1. A null at the end does not extend the array, so [1, null] has length 1.
        if (values[i]->is<jsonxx::Null>()) continue;
        JS::RootedValue value(cx);
        if (!ToScriptValue(cx, *values[i], &value) ||
            !JS_DefineElement(cx, result, uint32_t(i), value, JSPROP_ENUMERATE))
            return nullptr;
    }
    return result;
}

bool ToScriptValue(JSContext* cx, const jsonxx::Value& value, JS::MutableHandleValue out)
{
    if (value.is<jsonxx::Number>()) {
        // The engine packs type tags into the bits of NaN values, so a NaN has to be in its
        // canonical form before it is stored as a number.
        out.setNumber(JS::CanonicalizeNaN(value.get<jsonxx::Number>()));
    } else if (value.is<jsonxx::String>()) {
        // The unrooted pointer is enough because no allocation happens between creating the string
        // and storing it in out, which is rooted by the caller.
        JSString* text = NewUtf8String(cx, value.get<jsonxx::String>());
        if (!text) return false;
        out.setString(text);
    } else if (value.is<jsonxx::Boolean>()) {
        out.setBoolean(value.get<jsonxx::Boolean>());
    } else if (value.is<jsonxx::Array>()) {
        JSObject* array = ToScriptArray(cx, value.get<jsonxx::Array>());
        if (!array) return false;
        out.setObject(*array);
    } else if (value.is<jsonxx::Object>()) {
        JSObject* object = ToScriptObject(cx, value.get<jsonxx::Object>());
        if (!object) return false;
        out.setObject(*object);
    } else {
        // A guard for nulls and other kinds: the object and array converters leave nulls out
        // before they get here.
        out.setUndefined();
    }
    return true;
}

// Parses text whose top level is an object; text that doesn't parse as one, such as a bare array,
// gives undefined instead of a thrown error.
bool ParseJSON(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    const std::optional<std::string> text = ArgUtf8(cx, args, 0);
    jsonxx::Object object;
    if (!text || !object.parse(*text)) return true;
    if (JSObject* result = ToScriptObject(cx, object))
        args.rval().setObject(*result);
    else
        JS_ClearPendingException(cx);
    return true;
}

bool RequestExit(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (FXBase::Document* document = FXBase::Document::GetCurrentDocument()) document->RequestExit();
    return true;
}

bool JumpGlobalTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    // The argument is converted just when there is a document to receive it; a missing or unusable
    // number leaves the clock alone.
    const std::optional<double> seconds = document ? ArgNumber(cx, args, 0) : std::nullopt;
    // The time in single precision, as the clock keeps it.
    if (seconds) document->JumpGlobalTime(double(float(*seconds)));
    return true;
}

bool SetPausePlayback(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    // A call without an argument changes nothing, whereas an explicit undefined counts as false
    // and is passed on.
    if (document && args.length() >= 1) document->SetPausePlayback(JS::ToBoolean(args[0]));
    return true;
}

bool GetGPUName(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance)
        ReturnUtf8(cx, args, device->GetAdapterName());
    return true;
}

bool GetViewportSize(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!device) return true;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    // The result is [width, height]; the viewport's x and y are fetched but not returned. The
    // rooted array protects the values while the engine allocates.
    JS::RootedValueArray<2> size(cx);
    size[0].setNumber(width);
    size[1].setNumber(height);
    if (JSObject* array = JS::NewArrayObject(cx, size))
        args.rval().setObject(*array);
    else
        JS_ClearPendingException(cx);
    return true;
}

// --- Resource

bool ReloadResource(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setBoolean(false);
    JSObject* holder = HolderOf(args, &kResourceClass);
    const JS::Value& slot = holder ? JS::GetReservedSlot(holder, 0) : JS::UndefinedValue();
    // 0 stands for "no resource": it covers a wrong holder and a slot that was never filled, and
    // the id > 0 test below rejects it.
    const int32_t id = slot.isInt32() ? slot.toInt32() : 0;
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    FXBase::ResourceManager* manager = document ? document->GetResourceManager() : nullptr;
    FXBase::Resource* resource = id > 0 && manager ? manager->FindResource(id) : nullptr;
    // A resource can only have been found through a document, so document is not null here. The
    // answer is false when the id no longer matches a resource.
    if (resource) args.rval().setBoolean(document->ReloadResource(resource));
    return true;
}

} // namespace

// Returns a Resource object for the first resource, in index order, whose file name matches, or
// undefined when there is none.
bool DocumentFindResourceByName(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    JSObject* holder = HolderOf(args, &kDocumentClass);
    auto* document = holder ? static_cast<FXBase::Document*>(SlotPointer(holder, 0)) : nullptr;
    const std::optional<std::string> name = document ? ArgUtf8(cx, args, 0) : std::nullopt;
    // A name is present just when document is not null, so testing name covers both before the
    // pointer is used.
    FXBase::ResourceManager* manager = name ? document->GetResourceManager() : nullptr;
    if (!manager) return true;
    for (int32_t i = 0; i < manager->GetNumResources(); ++i) {
        FXBase::Resource* resource = manager->GetResource(i);
        // What is compared is the file name GetFileName yields, not the full resource name, and
        // case is ignored: "Sky.PNG" matches "sky.png".
        if (!resource || strcasecmp(Core::GetFileName(resource->GetName()).c_str(), name->c_str()) != 0) continue;
        JSObject* object = NewScriptObject(cx, ObjectKind::Resource);
        if (!object) return true;
        // The object keeps the id rather than a pointer, so ReloadResource looks the resource up
        // afresh and can find it gone.
        JS_SetReservedSlot(object, 0, JS::Int32Value(resource->GetId()));
        args.rval().setObject(*object);
        return true;
    }
    return true;
}

// Creates the client on the first call and counts one more user on later ones. Each call needs one
// ReleaseSharedHttpClient; callers must not delete the pointer themselves.
Core::HttpClient* AcquireSharedHttpClient()
{
    if (g_httpClient) {
        ++g_httpUsers;
        return g_httpClient;
    }
    g_httpClient = new Core::HttpClient();
    g_httpUsers = 1;
    return g_httpClient;
}

void ReleaseSharedHttpClient(Core::HttpClient* client)
{
    // Null, or a pointer that is not the current shared client, is ignored and leaves the count as
    // it is.
    if (!client || client != g_httpClient) return;
    // The last user deletes the client: after two acquires the count is 2, the first release makes
    // it 1 and the second comes in here. Clearing the pointer lets a later acquire start anew.
    if (g_httpUsers <= 1) {
        delete g_httpClient;
        g_httpClient = nullptr;
        g_httpUsers = 0;
        return;
    }
    --g_httpUsers;
}

// Lends the client without counting a user, so the pointer must not be kept beyond the call that
// asked for it.
Core::HttpClient* GetSharedHttpClient()
{
    return g_httpClient;
}

// With flags 0 these functions do not show up when a script enumerates the global object, unlike
// the methods below, which are enumerable. A new native needs an entry before JS_FS_END to be
// visible to scripts.
const JSFunctionSpec kGlobalFunctions[] = {
    JS_FN("Log", Log, 1, 0),
    JS_FN("GetDirectoryFileList", GetDirectoryFileList, 2, 0),
    JS_FN("FileOrDirectoryExists", FileOrDirectoryExists, 1, 0),
    JS_FN("SocketConnect", SocketConnect, 2, 0),
    JS_FN("HTTPGet", HTTPGet, 1, 0),
    JS_FN("HTTPPost", HTTPPost, 2, 0),
    JS_FN("HTTPPostFile", HTTPPostFile, 3, 0),
    JS_FN("HTTPGetFile", HTTPGetFile, 2, 0),
    JS_FN("HTTPReadImageFile", HTTPReadImageFile, 2, 0),
    JS_FN("ParseJSON", ParseJSON, 1, 0),
    JS_FN("RequestExit", RequestExit, 0, 0),
    JS_FN("JumpGlobalTime", JumpGlobalTime, 1, 0),
    JS_FN("SetPausePlayback", SetPausePlayback, 1, 0),
    JS_FN("GetGPUName", GetGPUName, 0, 0),
    JS_FN("GetViewportSize", GetViewportSize, 0, 0),
    JS_FN("GetFileModifiedDate", GetFileModifiedDate, 1, 0),
    JS_FS_END,
};

const JSFunctionSpec kResourceMethods[] = {
    JS_FN("ReloadResource", ReloadResource, 0, JSPROP_ENUMERATE),
    JS_FS_END,
};

} // namespace Tessarine::V8
