/*
 * Turns a path into a transport through the registry and forwards a handle's calls to it, after
 * checking that the transport exists and, where the call needs it, whether it is open. The default
 * copy, move and tree routines use only the transport's own virtual operations, and they recurse
 * by building a new awFile for each child path. Two per-thread counters bound that recursion.
 * Outcomes are written to the caller's awFileResult and returned by reference, so a call can be
 * tested on the spot with succeeded() or failed(). The utilities at the end wrap one query, read
 * or copy around a short-lived handle.
 */
#include "sdk/fbx/components/aw/awFile.h"

#include "sdk/fbx/components/aw/awLocalFileTransport.h"
#include "sdk/fbx/components/aw/awPath.h"
#include "sdk/fbx/components/aw/awString.h"

#include <cassert>
#include <cstring>

namespace Tessarine::fbx {

namespace {

constexpr size_t kCopyBlockSize = 4096;

// The depth of the tree copy running on this thread (copies nest through
// awFile::copyTo for every subdirectory).
thread_local int g_copyDepth = 0;
// Counted apart from copies, so a removal that runs inside a copy starts from its own zero.
thread_local int g_removeDepth = 0;

// Raises the counter for one scope and lowers it on every way out. Without this an early return on
// a failed entry would leave the thread's count raised, and later trees would be refused too soon.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& counter) : depth(counter) { ++depth; }
    ~DepthGuard() { --depth; }
};

// The separator is added only where it is missing: "/a" and "b" give "/a/b", while "/" and "b"
// give "/b". The length is tested first because charAt(length - 1) has no valid index in an empty
// path.
awWideString childPath(awFileTransport& directory, const awWideString& name)
{
    awWideString path;
    directory.getPath(path);
    const char16_t separator = directory.getSeparator();
    if (path.length() == 0 || path.charAt(path.length() - 1) != separator) path.append(awWideString(&separator, 1));
    path.append(name);
    return path;
}

// These entries must be skipped in every tree walk: "." would lead back into the same directory
// and ".." would take a copy or removal out of the tree.
bool isDotEntry(const awWideString& name) { return name == awWideString(u".") || name == awWideString(u".."); }

} // namespace

// ---- awFileTransport defaults ----

awFileResult awFileTransport::notImplemented()
{
    // The text is read as a printf format, so it must not hold a percent sign.
    return awFileResult(awFileResult::ErrOther, "This function is not implemented.");
}

// Assigning to result and returning it hands back the caller's object; a reference to the value
// from notImplemented() would dangle.
awFileResult& awFileTransport::modeOperation(awFileResult& result, int32_t) { return result = notImplemented(); }

awFileResult& awFileTransport::plainOperation(awFileResult& result) { return result = notImplemented(); }

awFileResult& awFileTransport::createDirectories(awFileResult& result) { return result = notImplemented(); }

awFileResult& awFileTransport::abandon(awFileResult& result) { return close(result); }

// Answers success, so asking for ownership does not turn a good getInfo into a failure on a
// transport that knows no owners.
awFileResult& awFileTransport::getOwnership(awFileResult& result, awFileInfo& info)
{
    info.owner = awNarrowString("Unknown");
    info.group = awNarrowString("Unknown");
    return result = awFileResult();
}

// Both sides must be closed, since a file copy opens and closes them itself. Directories go
// through copyTree, which comes back here for each entry by way of awFile::copyTo.
awFileResult& awFileTransport::copyTo(awFileResult& result, awFileTransport& destination)
{
    if (isOpen() || destination.isOpen()) return result = awFileResult::makeResult(awFileResult::ErrFileOpen);
    awWideString sourcePath;
    awWideString destinationPath;
    // getPath fills its argument and returns it, so this compares the two path texts. Equal paths
    // are refused before anything is opened, as the file would otherwise be written while it is
    // being read.
    if (getPath(sourcePath) == destination.getPath(destinationPath))
        return result = awFileResult::makeResult(awFileResult::ErrNoOverwritePermission);

    // A destination that already exists is accepted, so the copy merges into it. If a plain file
    // has that name, copyTree finds that it is no directory and answers ErrNotDirectory.
    if (isDirectory()) {
        destination.createDirectory(result);
        if (result.code() != awFileResult::ErrNone && result.code() != awFileResult::ErrFileExists) return result;
        return copyTree(result, destination, false);
    }

    // The source is opened first, so a copy from a missing or unreadable
    // source leaves the destination as it was.
    if (open(result, kAwOpenRead | 0x2).failed()) return result;
    // Close results get their own object, so closing the source cannot replace the error that is
    // to be reported.
    awFileResult closing;
    if (destination.open(result, kAwOpenWrite | kAwOpenCreate).failed()) {
        close(closing);
        return result = awFileResult::makeResult(awFileResult::ErrIO);
    }
    char block[kCopyBlockSize];
    awFileResult step;
    // The end of the file may arrive together with the last bytes, so a block is written before
    // the end is acted on. With 10,000 bytes the blocks are 4,096, 4,096 and 1,808, and the last
    // must not be dropped when it comes with ErrEndOfFile.
    for (;;) {
        size_t count = 0;
        read(step, block, sizeof block, count);
        if (step.failed() && step.code() != awFileResult::ErrEndOfFile) break;
        const bool atEnd = step.code() == awFileResult::ErrEndOfFile;
        if (count > 0) {
            size_t written = 0;
            awFileResult writing;
            if (destination.write(writing, block, count, written).failed()) {
                step = writing;
                break;
            }
        }
        if (atEnd) {
            // Reaching the end is the normal way out. The code is cleared because step decides
            // below between close and abandon.
            step = awFileResult();
            break;
        }
    }
    close(closing);
    awFileResult destinationClosing;
    // Only a complete copy is closed normally. After a failure abandon lets a transport that
    // writes through a temporary file drop it instead of putting a partial file in place.
    if (step.succeeded()) destination.close(destinationClosing);
    else destination.abandon(destinationClosing);
    // A failed close fails the copy, as data may reach the storage only then. An earlier error is
    // kept, because it names the first cause.
    if (step.succeeded() && destinationClosing.failed()) step = destinationClosing;
    return result = step;
}

awFileResult& awFileTransport::moveTo(awFileResult& result, awFileTransport& destination)
{
    if (isOpen()) return result = awFileResult::makeResult(awFileResult::ErrFileOpen);
    awWideString sourcePath;
    awWideString destinationPath;
    if (getPath(sourcePath) == destination.getPath(destinationPath))
        return result = awFileResult::makeResult(awFileResult::ErrNoOverwritePermission);
    // The source is removed only after the whole copy has succeeded, so a failed copy leaves it in
    // place.
    if (copyTo(result, destination).failed()) return result;
    return removeResource(result);
}

// Stops at the first failure and undoes nothing: entries copied so far stay in the destination,
// and when moving they are already gone from the source.
awFileResult& awFileTransport::copyTree(awFileResult& result, awFileTransport& destination, bool move)
{
    if (!isDirectory() || !destination.isDirectory())
        return result = awFileResult::makeResult(awFileResult::ErrNotDirectory);
    // The guard counts this level before the test, so 64 nested levels pass and the 65th is
    // refused.
    DepthGuard depth(g_copyDepth);
    if (g_copyDepth > kAwMaxTreeDepth) return result = awFileResult::makeResult(awFileResult::ErrPathTooLong);

    awFileNameArray entries;
    awFileResult listing;
    // Flag 0 asks for bare names, which childPath needs because it puts the directory in front
    // itself. The names are collected before any entry is touched, so removals in the loop do not
    // disturb the listing.
    if (list(listing, entries, 0).failed()) return result = listing;
    for (const awWideString& name : entries) {
        if (isDotEntry(name)) continue;
        awFile source(childPath(*this, name));
        awFile target(childPath(destination, name));
        if (!source.isValid() || !target.isValid()) return result = awFileResult::makeResult(awFileResult::ErrIO);
        awFileResult step;
        if (source.copyTo(step, target).failed()) return result = step;
        if (move && source.remove(step, kAwRemoveResourceOnly).failed()) return result = step;
    }
    return result = listing;
}

// Works from the deepest level up, since a directory must be empty before removeResource can take
// it. Failures on the way are not returned one by one; the caller learns of them through the last
// call, which meets a directory that still has entries.
awFileResult& awFileTransport::removeTree(awFileResult& result)
{
    DepthGuard depth(g_removeDepth);
    if (g_removeDepth > kAwMaxTreeDepth) return result = awFileResult::makeResult(awFileResult::ErrPathTooLong);
    awFileNameArray entries;
    awFileResult listing;
    if (list(listing, entries, 0).succeeded()) {
        for (const awWideString& name : entries) {
            if (isDotEntry(name)) continue;
            awFile entry(childPath(*this, name));
            awFileResult ignored;
            // Going through awFile::remove rather than removeTree makes the choice between file,
            // link and directory again for each entry.
            if (entry.isValid()) entry.remove(ignored, kAwRemoveRecursive);
        }
    }
    return removeResource(result);
}

// ---- awFile ----

// A handle without a transport is the caller's error: asserted in debug
// builds, answered with code 1 ("Not Implemented") in release builds.
#define AW_NEED_TRANSPORT(result)                                                                                      \
    assert(fTransport != nullptr);                                                                                     \
    if (fTransport == nullptr) return result = awFileResult::makeResult(awFileResult::ErrNotImplemented)

// Expands to several statements with a return among them, so it must stand alone in a function
// that returns awFileResult&, never as the body of an unbraced if. The transport test comes first
// because isOpen is called through the pointer.
#define AW_REFUSE_WHEN_OPEN(result)                                                                                    \
    AW_NEED_TRANSPORT(result);                                                                                         \
    if (fTransport->isOpen()) return result = awFileResult::makeResult(awFileResult::ErrFileOpen)

// The registry may find no transport, which leaves the pointer null. Callers test isValid() before
// using such a handle.
awFile::awFile(const awWideString& path) : fTransport(awFileSystem::instance().createTransport(path)) {}

awFile::awFile(awFileTransport* transport) : fTransport(transport) {}

// The handle owns its transport, and deleting null does nothing. A file still open is not closed
// here; that is left to the transport's destructor.
awFile::~awFile() { delete fTransport; }

awFileResult& awFile::read(awFileResult& result, void* buffer, size_t size, size_t& countOut)
{
    // Cleared before the transport check, so the caller has a defined count even when the call is
    // refused.
    countOut = 0;
    AW_NEED_TRANSPORT(result);
    return fTransport->read(result, buffer, size, countOut);
}

awFileResult& awFile::write(awFileResult& result, const void* buffer, size_t size, size_t& countOut)
{
    countOut = 0;
    AW_NEED_TRANSPORT(result);
    return fTransport->write(result, buffer, size, countOut);
}

awFileResult& awFile::open(awFileResult& result, uint32_t flags)
{
    AW_REFUSE_WHEN_OPEN(result);
    return fTransport->open(result, flags);
}

awFileResult& awFile::modeOperation(awFileResult& result, int32_t mode)
{
    AW_REFUSE_WHEN_OPEN(result);
    return fTransport->modeOperation(result, mode);
}

awFileResult& awFile::createDirectory(awFileResult& result)
{
    AW_REFUSE_WHEN_OPEN(result);
    return fTransport->createDirectory(result);
}

awFileResult& awFile::plainOperation(awFileResult& result)
{
    AW_REFUSE_WHEN_OPEN(result);
    return fTransport->plainOperation(result);
}

awFileResult& awFile::createDirectories(awFileResult& result)
{
    AW_REFUSE_WHEN_OPEN(result);
    return fTransport->createDirectories(result);
}

awFileResult& awFile::copyTo(awFileResult& result, awFile& destination)
{
    AW_REFUSE_WHEN_OPEN(result);
    // Only this handle's open state is checked here; the default transport copyTo checks the
    // destination's.
    if (destination.fTransport == nullptr) return result = awFileResult::makeResult(awFileResult::ErrIO);
    return fTransport->copyTo(result, *destination.fTransport);
}

awFileResult& awFile::moveTo(awFileResult& result, awFile& destination)
{
    AW_REFUSE_WHEN_OPEN(result);
    if (destination.fTransport == nullptr) return result = awFileResult::makeResult(awFileResult::ErrIO);
    return fTransport->moveTo(result, *destination.fTransport);
}

awFileResult& awFile::remove(awFileResult& result, uint32_t flags)
{
    AW_REFUSE_WHEN_OPEN(result);
    // The test is for the absence of kAwRemoveResourceOnly, so flags 0 and kAwRemoveRecursive both
    // take the whole tree. A link to a directory goes to removeResource, so the contents of its
    // target are not walked and deleted.
    if ((flags & kAwRemoveResourceOnly) == 0 && fTransport->isDirectory() && !fTransport->isSymbolicLink())
        return fTransport->removeTree(result);
    return fTransport->removeResource(result);
}

awFileResult& awFile::close(awFileResult& result)
{
    AW_NEED_TRANSPORT(result);
    if (!fTransport->isOpen()) return result = awFileResult::makeResult(awFileResult::ErrFileNotOpen);
    return fTransport->close(result);
}

awFileResult& awFile::list(awFileResult& result, awFileNameArray& entries, uint32_t flags)
{
    AW_NEED_TRANSPORT(result);
    if (!fTransport->isDirectory()) return result = awFileResult::makeResult(awFileResult::ErrNotDirectory);
    entries.clear();
    return fTransport->list(result, entries, flags);
}

bool awFile::isDirectory() { return fTransport != nullptr && fTransport->isDirectory(); }
bool awFile::isOpen() { return fTransport != nullptr && fTransport->isOpen(); }
awWideString& awFile::getPath(awWideString& out)
{
    // The assignment belongs to the last branch only: without a transport out is emptied and
    // returned, otherwise the transport fills it.
    return fTransport ? fTransport->getPath(out) : out = awWideString();
}
awWideString& awFile::getDirectoryPart(awWideString& out)
{
    return fTransport ? fTransport->getDirectoryPart(out) : out = awWideString();
}
awWideString& awFile::getNamePart(awWideString& out)
{
    return fTransport ? fTransport->getNamePart(out) : out = awWideString();
}
char16_t awFile::getSeparator() { return fTransport ? fTransport->getSeparator() : u'/'; }
awWideString& awFile::getTransportName(awWideString& out)
{
    return fTransport ? fTransport->getTransportName(out) : out = awWideString();
}

awFileResult& awFile::getInfo(awFileResult& result, awFileInfo& info, bool withOwnership)
{
    info.reset();
    AW_NEED_TRANSPORT(result);
    // When ownership is asked for, getOwnership writes the same result, so the code returned is
    // then that of the second call.
    if (fTransport->getInfo(result, info).succeeded() && withOwnership) fTransport->getOwnership(result, info);
    return result;
}

#undef AW_REFUSE_WHEN_OPEN
#undef AW_NEED_TRANSPORT

// ---- awFileSystem ----

awFileSystem& awFileSystem::instance()
{
    // Built on the first call, which C++ makes safe between threads, and destroyed at program
    // exit. The lists inside have no lock of their own.
    static awFileSystem registry;
    return registry;
}

awFileSystem::awFileSystem() : fDefaultFactory(new LocalFileTransportFactory) {}

// Only the default factory is owned. Registered ones stay with their callers and must live until
// they are unregistered or no longer looked up.
awFileSystem::~awFileSystem() { delete fDefaultFactory; }

// Returns null instead of a handle without a transport, so callers need only a null test here,
// unlike with the awFile path constructor.
awFile* awFileSystem::openFile(const awWideString& path)
{
    awFileTransport* transport = createTransport(path);
    return transport != nullptr ? new awFile(transport) : nullptr;
}

awFile* awFileSystem::openFile(const awNarrowString& path)
{
    return openFile(awWideString(path.text(), awEncoding::Utf8));
}

awFile* awFileSystem::openFile(const char* path) { return openFile(awWideString(path, awEncoding::Utf8)); }

awFileTransport* awFileSystem::createTransport(const awWideString& path)
{
    // The first factory that returns a transport wins, so a registered one can take a path over
    // from the default.
    for (int32_t i = 0; i < fFactories.GetCount(); ++i) {
        if (awFileTransport* transport = fFactories[i]->createTransport(path)) return transport;
    }
    return fDefaultFactory != nullptr ? fDefaultFactory->createTransport(path) : nullptr;
}

awFileTransport* awFileSystem::createTransport(const awNarrowString& path)
{
    return createTransport(awWideString(path.text(), awEncoding::Utf8));
}

awFileTransport* awFileSystem::createTransport(const char* path)
{
    return createTransport(awWideString(path, awEncoding::Utf8));
}

// A null factory is ignored and the unchanged count returned. Duplicates are not filtered out.
int32_t awFileSystem::registerFactory(awFileTransportFactory* factory)
{
    if (factory != nullptr) fFactories.Add(factory);
    return fFactories.GetCount();
}

void awFileSystem::unregisterFactory(awFileTransportFactory* factory)
{
    for (int32_t i = 0; i < fFactories.GetCount(); ++i) {
        if (fFactories[i] == factory) {
            // Removes one entry and stops, as the later indexes have shifted. A factory registered
            // twice needs two calls.
            fFactories.RemoveAt(i);
            return;
        }
    }
}

void awFileSystem::release(awFile* file) { delete file; }

void awFileSystem::release(awFileTransport* transport) { delete transport; }

// ---- utilities ----

awFileResult& awGetFileInfo(awFileResult& result, const awWideString& path, awFileInfo& info)
{
    awFile file(path);
    // Tested here because getInfo asserts in debug builds on a handle without a transport. The
    // record is reset as well, so it is defined on both paths.
    if (!file.isValid()) {
        info.reset();
        return result = awFileResult::makeResult(awFileResult::ErrNotImplemented);
    }
    return file.getInfo(result, info, false);
}

awFileResult& awGetFileInfo(awFileResult& result, const awPath& path, awFileInfo& info)
{
    return awGetFileInfo(result, path.path(), info);
}

int64_t awReadFile(const awWideString& path, void* buffer, int64_t size)
{
    // The order matters: a null buffer gives -1 even for size 0, while size 0 with a buffer gives
    // 0 without opening the file, and so says nothing about whether it exists.
    if (buffer == nullptr || size < 0) return -1;
    if (size == 0) return 0;
    awFile* file = awFileSystem::instance().openFile(path);
    if (file == nullptr) return -1;
    awFileResult result;
    size_t count = 0;
    // A short file ends in a failed read, so 100 bytes read with size 200 give -1, though the
    // buffer may have been written to.
    bool ok = file->open(result, kAwOpenRead).succeeded()
              && file->read(result, buffer, static_cast<size_t>(size), count).succeeded();
    delete file;
    return ok ? static_cast<int64_t>(count) : -1;
}

int64_t awReadFile(const char* path, void* buffer, int64_t size)
{
    return awReadFile(awWideString(path, awEncoding::Utf8), buffer, size);
}

bool awCopyFile(const awWideString& source, const awWideString& destination)
{
    awFile* from = awFileSystem::instance().openFile(source);
    awFile* to = awFileSystem::instance().openFile(destination);
    bool ok = false;
    if (from != nullptr && to != nullptr) {
        awFileResult result;
        ok = from->copyTo(result, *to).succeeded();
    }
    // Either pointer may be null here; delete accepts that, so one exit frees both handles.
    delete from;
    delete to;
    return ok;
}

bool awCopyFile(const char* source, const char* destination)
{
    return awCopyFile(awWideString(source, awEncoding::Utf8), awWideString(destination, awEncoding::Utf8));
}

bool awFileExists(const awWideString& path)
{
    awFileInfo info;
    awFileResult result;
    return awGetFileInfo(result, path, info).succeeded() && info.exists != 0;
}

bool awFileExists(const awPath& path) { return awFileExists(path.path()); }

bool awFileExists(const char* path) { return awFileExists(awWideString(path, awEncoding::Utf8)); }

bool awFileIsWritable(const awWideString& path)
{
    awFileInfo info;
    awFileResult result;
    return awGetFileInfo(result, path, info).succeeded() && info.writable != 0;
}

bool awFileIsWritable(const awPath& path) { return awFileIsWritable(path.path()); }

bool awFileIsWritable(const char* path) { return awFileIsWritable(awWideString(path, awEncoding::Utf8)); }

// Looks only at the exists field and ignores the result code, unlike awFileExists. This relies on
// awGetFileInfo resetting the record before anything can fail.
bool awPathExists(const char* path)
{
    if (path == nullptr) return false;
    awPath normalised(awWideString(path, awEncoding::Utf8), u'/');
    awFileInfo info;
    awFileResult result;
    awGetFileInfo(result, normalised, info);
    return info.exists != 0;
}

} // namespace Tessarine::fbx
