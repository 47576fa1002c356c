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
    fileVersion = 0;
    creationTimeStampValid = false;
    year = month = day = hour = minute = second = millisecond = 0;
    creator.Clear();
    flagPLE = false;
    flagIOPlugin = false;
}

bool FbxFileHeaderRecord::ReadHeaderSceneInfo(FbxFieldFile&) { return true; }

// ---- Object statistics ----

FbxObjectStatistics::FbxObjectStatistics(const FbxObjectStatistics& other) { CopyFrom(other); }

FbxObjectStatistics& FbxObjectStatistics::operator=(const FbxObjectStatistics& other)
{
    CopyFrom(other);
    return *this;
}

FbxObjectStatistics::~FbxObjectStatistics() { Clear(); }

void FbxObjectStatistics::Clear()
{
    mNames.DeleteAll();
    mCounts.Free();
}

bool FbxObjectStatistics::GetItem(int index, FbxText& name, int& count) const
{
    if (index < 0 || index >= mNames.GetCount()) return false;
    name = *mNames[index];
    count = mCounts[index];
    return true;
}

bool FbxObjectStatistics::AddItem(const char* name, int count)
{
    void* block = MemAllocate(sizeof(FbxText));
    if (!block) return false;
    FbxText* text = ::new (block) FbxText(name ? name : "");
    if (mNames.Add(text) < 0) {
        text->~FbxText();
        MemRelease(block);
        return false;
    }
    if (mCounts.Add(count) < 0) {
        mNames.RemoveAt(mNames.GetCount() - 1);
        text->~FbxText();
        MemRelease(block);
        return false;
    }
    return true;
}

void FbxObjectStatistics::CopyFrom(const FbxObjectStatistics& other)
{
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.GetCount(); ++i) {
        if (!AddItem(other.mNames[i]->GetChars(), other.mCounts[i])) return;
    }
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
    timeMode = 0;
    return false;
}

FbxObject* FbxFileReader::HeaderSceneInfo() { return nullptr; }

FbxDynArray<FbxTakeRecord*>* FbxFileReader::HeaderTakeList() { return nullptr; }

bool FbxFileReader::QueryHeaderFields(FbxText&, FbxText&, uint64_t&, uint64_t&) { return false; }

void FbxFileReader::SetProgressTracker(FbxProgressTracker*) {}

void FbxFileReader::SetMediaFolder(const char*) {}

bool FbxFileReader::AcceptsStreams() const { return false; }

} // namespace Tessarine::fbx
