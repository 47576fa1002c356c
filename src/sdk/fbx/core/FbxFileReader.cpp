/*
 * Supplies the answers a reader gives for operations it does not override: zeros, false or null
 * for queries, and no action for the setters. The constructor keeps only the manager's address, so
 * the manager must outlive any use of GetManager.
 */
#include "sdk/fbx/core/FbxFileReader.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <new>

namespace Tessarine::fbx {

// ---- Header record ----

FbxFileHeaderRecord::~FbxFileHeaderRecord() = default;

void FbxFileHeaderRecord::Reset()
{
    valid = false;
    text1.Clear();
    text2.Clear();
    value1 = 0;
    value2 = 0;
}

// ---- Reader interface: what a reader that does not override an operation answers ----

FbxFileReader::FbxFileReader(FbxManager& manager, int readerId) : mManager(&manager), mReaderId(readerId) {}

FbxFileReader::~FbxFileReader() = default;

void FbxFileReader::QueryFileVersion(int& major, int& minor, int& revision)
{
    major = 0;
    minor = 0;
    revision = 0;
}

bool FbxFileReader::OpenFileObject(FbxFileAccess*) { return false; }

bool FbxFileReader::OpenStream(FbxStream*, void*) { return false; }

bool FbxFileReader::QueryAxisAndUnit(FbxFileAxisConvention*, FbxFileUnitScale*) { return false; }

bool FbxFileReader::QueryStatistics(FbxObjectStatistics*) { return false; }

bool FbxFileReader::QueryTimeMode(int32_t& timeMode)
{
    // Written even though the answer is false, unlike QueryHeaderFields, which leaves its outs
    // untouched here.
    timeMode = 0;
    return false;
}

FbxObject* FbxFileReader::HeaderSceneInfo() { return nullptr; }

FbxDynArray<FbxTakeRecord*>* FbxFileReader::HeaderTakeList() { return nullptr; }

bool FbxFileReader::QueryHeaderFields(FbxText&, FbxText&, uint64_t&, uint64_t&) { return false; }

void FbxFileReader::SetProgressTracker(FbxProgressTracker*) {}

void FbxFileReader::SetMediaFolder(const char*) {}

// Separate from OpenStream: a reader that overrides one must override the other for the two
// answers to agree.
bool FbxFileReader::AcceptsStreams() const { return false; }

} // namespace Tessarine::fbx
