/*
 * Reads and writes files made of named, nested fields, in a binary and a text form. Opening turns
 * the bytes into sections of records and runs a header pass; after that a section is opened, and
 * reads move a current field and a value cursor through a stack of block levels. Writing builds
 * the same kind of records in memory through a stack of open blocks, and CloseFile turns them into
 * bytes in one go. Begin and end calls have to pair up on both sides, and errors are left in one
 * shared status.
 */
#include "sdk/fbx/io/FbxFieldFile.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/io/FbxFieldFileAscii.h"
#include "sdk/fbx/io/FbxFieldInflateAhead.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "platform/os/ByteReader.h"
#include "platform/os/NativeThread.h"
#include "platform/os/QuitRequest.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Tessarine::fbx {

namespace {

// The typed array reads answer this (count 0) for a value of another kind.
alignas(8) const uint8_t kEmptyArray[8] = {};

// Time values are ticks from this file version on, seconds (as a double) before.
constexpr int kTickTimeVersion = 2001;
// Files without a version header count as this version.
constexpr int kHeaderlessVersion = 1000;

// What a read's records may take: the import's memory budget, an object standing for the bytes the importer
// counts for one.
FbxFieldBudget ReadBudget() { return {FbxImporter::GetObjectMemoryBudget(), FbxImporter::kObjectBytes}; }

} // namespace

// One entered block: its records, which of them were read, the per-name lists, the current field and the storage
// of what the current field's reads hand out.
struct FbxFieldFile::BlockLevel {
    // The fields of one name in file order, as indices into records; next is where the search for
    // an unread one resumes.
    struct NameList {
        std::vector<uint32_t> indices;
        size_t next = 0;
    };

    // Points into the section's record tree, which must not change while the level is on the
    // stack.
    std::vector<FbxFieldRecord>* records = nullptr;
    // One flag per record, set to 1 when FieldReadEnd closes it.
    std::vector<uint8_t> read;
    // The keys are views of the records' own names, so they hold as long as the records stay where
    // they are.
    std::unordered_map<std::string_view, NameList> names;
    // The name lists are built at the first lookup, not on entering the block, so a block nobody
    // looks into costs no index.
    bool indexed = false;
    FbxFieldRecord* current = nullptr;
    size_t currentIndex = 0;
    size_t valueCursor = 0;
    // Deques, because adding at the end leaves earlier elements in place: a pointer handed out for
    // one value stays good while further values of the same field are read.
    std::deque<std::vector<uint8_t>> arrays;
    std::deque<MemBytes> inflated;
    std::deque<std::string> texts;
    // The large compressed arrays of this block and the blocks below it, inflated ahead of their reads.
    std::unique_ptr<FbxFieldInflateAhead> ahead;

    // Builds the index by one pass over the records, then answers from the map. Records A, B, A
    // give A the indices 0 and 2 and B the index 1. Comment records are left out, so a field
    // lookup cannot land on one. A null name is looked up as an empty one.
    NameList* Find(const char* name)
    {
        if (!indexed) {
            names.reserve(records->size());
            for (size_t n = 0; n < records->size(); ++n) {
                const FbxFieldRecord& record = (*records)[n];
                if (record.flags & kFieldRecordComment) continue;
                names[record.name].indices.push_back(static_cast<uint32_t>(n));
            }
            indexed = true;
        }
        const auto found = names.find(std::string_view(name ? name : ""));
        return found == names.end() ? nullptr : &found->second;
    }

    // Runs when the current field changes or ends. Texts, decoded bytes and converted or inflated
    // arrays handed out for that field become invalid with it.
    void DropFieldStorage()
    {
        arrays.clear();
        inflated.clear();
        texts.clear();
    }
};

// Errors go to the caller's status when one is given, and that object then has to outlive this
// one; otherwise they go to a status of its own.
FbxFieldFile::FbxFieldFile(int variant, FbxErrorState* status)
    : mStatus(status ? status : &mLocalStatus), mVariant(variant)
{
    mStatus->Clear();
}

FbxFieldFile::~FbxFieldFile()
{
    // A file still open for writing is completed (sections, footer and section table) before it is closed.
    if (mOpenForWrite) CloseFile();
    if (mWriteFile) std::fclose(mWriteFile);
}

void FbxFieldFile::SetPassword(const char* password) { mPassword = password; }

// The largest raw value, in bytes, that WriteRawValue accepts. A block of 1,000 bytes fits in a
// binary file and in a text file with long lines, but is refused in a text file with short ones.
int64_t FbxFieldFile::RawDataLimit() const
{
    if (mBinary) return 0x7FFFFFFF;
    return mLongAsciiLines ? 2688 : 762;
}

// Returns false so that a caller can report and leave in one statement. A null argument becomes an
// empty text, since the formats print it with %s.
bool FbxFieldFile::Fail(int32_t code, const char* format, const char* argument)
{
    mStatus->SetError(code, format, argument ? argument : "");
    return false;
}

// ---- Opening for reading ----

void FbxFieldFile::ResetRead()
{
    // The levels go first because they point into the section records. The early inflater goes
    // before the sections too, as it was created over the file's bytes.
    mLevels.clear();
    mEarly.reset();
    mSections.clear();
    mCurrentSection = -1;
    mOpenForRead = false;
    mHasVersionHeader = false;
    mHeaderVersion = 0;
    mPasswordProtected = false;
    mEmbeddedRead.clear();
    mCorruptArray.Clear();
    // A quit message kept from the former file would make StopForQuit refuse the first field of
    // the next one.
    mQuit.clear();
    mQuitChecks = false;
    mImageBegin = nullptr;
    mImageSize = 0;
}

bool FbxFieldFile::OpenFile(const char* path, FbxFileReader* reader, FbxFileHeaderRecord* header)
{
    // Closing first completes a file this object was still writing and drops the state of the
    // former read.
    Close();
    mReader = reader;
    if (!path || !*path) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    // Inputs are opened read-only: nothing is ever written back into a file being read. The path is in the
    // engine's form and goes through the platform's path mapping; folders do not open.
    FbxFileAccess file;
    if (!file.OpenPath(path, FbxFileAccess::ModeRead, true))
        return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    mFilePath = path;
    mFileName = FbxPathTools::GetFileName(path);
    return ReadFromFile(file, header, path);
}

namespace {
// An image this large has its pages handed over ahead of the copy from the file, on up to kPagesAheadImageThreads
// threads (the processors are otherwise idle while the image is read: nothing is inflated before it is whole).
constexpr int64_t kPagesAheadImageBytes = int64_t{16} << 20;
constexpr int kPagesAheadImageThreads = 3;

// Below 16 MiB no thread is used. Above it one processor is left for the reading thread itself: 1
// allowed processor gives 0 threads, 2 give 1, and 4 or more give 3.
int PagesAheadImageThreads(int64_t size)
{
    if (size < kPagesAheadImageBytes) return 0;
    const int others = static_cast<int>(Platform::AllowedProcessors()) - 1;
    return std::clamp(others, 0, kPagesAheadImageThreads);
}
} // namespace

// Reads the whole file into one block, first the preamble and then the rest behind it. A short
// read at either step counts as a failure to open.
bool FbxFieldFile::ReadFromFile(FbxFileAccess& file, FbxFileHeaderRecord* header, const char* path)
{
    const int64_t size = file.GetSize();
    if (size < 0 || file.Seek(0, 0) != 0) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    // The preamble first: a binary file of the other variant's versions is refused before the rest is read.
    uint8_t preamble[kFbxBinaryPreambleSize];
    // A file shorter than the preamble is read whole here, and rest below is then 0.
    const size_t head = std::min(static_cast<size_t>(size), sizeof preamble);
    if (file.Read(preamble, head) != head) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    if (!AcceptsBinaryVersion(preamble, head)) return false;
    // From the library's heap, as every block of the read: a large image is a mapping of its own, whose release
    // leaves the C allocator's own policy for large blocks as it was (freeing a large block of its own raises the
    // size it maps blocks from, and the heap then keeps what later loads free).
    MemBytes image = MemTryAllocateBytes(static_cast<size_t>(size) + 1);
    if (!image) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    std::memcpy(image.get(), preamble, head);
    const size_t rest = static_cast<size_t>(size) - head;
    bool read = true;
    {
        // A large image's pages handed over ahead of the copy from the file (a few megabytes are not worth the
        // threads).
        const MemPagesAhead pages(image.get(), static_cast<size_t>(size), PagesAheadImageThreads(size));
        // The scope ends right after the copy, so pages is destroyed while the image is still held
        // here and before it is handed on.
        read = rest == 0 || file.Read(image.get() + head, rest) == rest;
    }
    if (!read) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", path);
    return LoadImage(std::move(image), static_cast<size_t>(size), header);
}

// The file object stays the caller's. No path is known, so the messages carry an empty name.
bool FbxFieldFile::OpenFileObject(FbxFileAccess* file, FbxFileReader* reader, FbxFileHeaderRecord* header)
{
    Close();
    mReader = reader;
    if (!file) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", "");
    return ReadFromFile(*file, header, "");
}

// Tries three ways in turn: memory still being filled, memory already whole, and reads into an
// image of its own. The first two use the stream's bytes where they are, so for a binary file that
// memory has to stay until this file is closed.
bool FbxFieldFile::OpenStream(FbxStream* stream, void* streamData, FbxFileReader* reader, FbxFileHeaderRecord* header)
{
    Close();
    mReader = reader;
    if (!stream) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", "");
    // A stream that knows its file's name lends it to the messages.
    if (const char* name = stream->GetFileName()) mFileName = name;
    if (stream->GetState() != FbxStream::StateOpen && !stream->Open(streamData))
        return Fail(FbxErrorState::UnknownError, "Unable to open file %s", mFileName.GetChars());
    // A file already in memory is read there, in either form: the binary sections point into those bytes, the
    // text parser reads them up to their length and keeps copies of what it takes.
    // Bytes still being written there (a model inflated as it is read) are read as they come: a binary file's
    // records each once their bytes are in, a text file once it is whole.
    size_t inPlaceSize = 0;
    if (stream->IsFilling()) {
        const auto* filling = static_cast<const uint8_t*>(stream->GetMemoryFilling(inPlaceSize));
        if (filling) return LoadFilling(stream, filling, inPlaceSize, header);
    }
    const auto* inPlace = static_cast<const uint8_t*>(stream->GetMemory(inPlaceSize));
    if (inPlace) {
        if (FbxIsBinaryFieldFile(inPlace, inPlaceSize)) return LoadBinaryInPlace(inPlace, inPlaceSize, header);
        mSections.clear();
        return LoadAsciiText(reinterpret_cast<const char*>(inPlace), inPlaceSize, header);
    }
    // The stream's length, where it tells it, sizes the image once and the bytes are read straight into it;
    // a stream that says nothing (or less than it holds) still gives all it has, the image growing as needed.
    int64_t length = -1;
    // A stream that cannot seek leaves length at -1, and the image then starts at 65,536 bytes.
    if (stream->Seek(0, SEEK_END) == 0) length = stream->GetPosition();
    stream->Seek(0, SEEK_SET);
    constexpr size_t kChunk = 65536;
    // One byte more than the capacity is requested below, hence the limit under SIZE_MAX - 1.
    size_t capacity = length > 0 && static_cast<uint64_t>(length) < SIZE_MAX - 1 ? static_cast<size_t>(length) : kChunk;
    MemBytes image = MemTryAllocateBytes(capacity + 1); // from the library's heap (ReadFromFile)
    if (!image && capacity > kChunk) {
        // A length no memory holds: the stream may have misreported it.
        capacity = kChunk;
        image = MemTryAllocateBytes(capacity + 1);
    }
    if (!image) return Fail(FbxErrorState::InsufficientMemory, "Out of memory %s", mFileName.GetChars());
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            // Full: one byte more tells whether the stream has ended.
            uint8_t probe = 0;
            const size_t more = stream->Read(&probe, 1);
            if (more != 1) break;
            // If a stream told 1,000 bytes but holds 1,500, the image is full at 1,000, the probe
            // takes one more byte, the capacity becomes 2,000 and the loop reads on. Above a
            // quarter of SIZE_MAX grown is 0, which ends as out of memory instead of wrapping
            // round.
            const size_t grown = capacity > SIZE_MAX / 4 ? 0 : capacity * 2;
            MemBytes larger = grown ? MemTryAllocateBytes(grown + 1) : MemBytes();
            if (!larger) return Fail(FbxErrorState::InsufficientMemory, "Out of memory %s", mFileName.GetChars());
            std::memcpy(larger.get(), image.get(), size);
            larger[size++] = probe;
            image = std::move(larger);
            capacity = grown;
        }
        // A single read asks for at most 16 MiB (65,536 times 256), so a larger stream comes in
        // several rounds.
        const size_t room = std::min(capacity - size, kChunk * 256);
        const size_t got = stream->Read(image.get() + size, room);
        // A count above the room asked for ends the loop as the end of the stream does, before
        // size could pass the capacity.
        if (got == 0 || got > room) break;
        size += got;
        // The first bytes in: a binary file of the other variant's versions is refused before the rest is read.
        if (size - got < kFbxBinaryPreambleSize && size >= kFbxBinaryPreambleSize
            && !AcceptsBinaryVersion(image.get(), size))
            return false;
    }
    return LoadImage(std::move(image), size, header);
}

// Waits in steps: first for the preamble, which tells the form, then record by record for a binary
// file or for the full size of a text file. A failed wait is reported as a file that cannot be
// opened.
bool FbxFieldFile::LoadFilling(FbxStream* stream, const uint8_t* bytes, size_t size, FbxFileHeaderRecord* header)
{
    const auto waitFor = [stream](uint64_t end) { return stream->WaitForMemory(static_cast<size_t>(end)); };
    // A file smaller than the preamble is waited for up to its own size, not beyond it.
    if (!waitFor(std::min<uint64_t>(size, kFbxBinaryPreambleSize)))
        return Fail(FbxErrorState::UnknownError, "Unable to open file %s", mFileName.GetChars());
    if (FbxIsBinaryFieldFile(bytes, size)) return LoadBinaryInPlace(bytes, size, header, waitFor);
    if (!waitFor(size)) return Fail(FbxErrorState::UnknownError, "Unable to open file %s", mFileName.GetChars());
    mSections.clear();
    return LoadAsciiText(reinterpret_cast<const char*>(bytes), size, header);
}

bool FbxFieldFile::LoadBinaryInPlace(const uint8_t* bytes, size_t size, FbxFileHeaderRecord* header,
                                     const FbxFieldBytesWait& waitFor)
{
    return ReadBinarySections(bytes, size, waitFor) && FinishOpen(header);
}

// Parses the binary image into mSections, whose values point into the bytes, so the caller has to
// keep those alive. With waitFor the bytes may still be arriving, and an early inflater is created
// over them. On failure the sections are emptied, so no half-read file remains.
bool FbxFieldFile::ReadBinarySections(const uint8_t* bytes, size_t size, const FbxFieldBytesWait& waitFor)
{
    mSections.clear();
    const char* name = mFileName.GetChars();
    mBinary = true;
    // NoteCorruptArray uses this range to turn a value's data pointer into a file offset.
    mImageBegin = bytes;
    mImageSize = size;
    if (!AcceptsBinaryVersion(bytes, size)) return false;
    mEarly.reset();
    if (waitFor) mEarly = FbxFieldEarlyInflate::Create(bytes, waitFor);
    if (!(waitFor ? FbxReadBinaryFieldFile(bytes, size, mSections, *mStatus, name, ReadBudget(), waitFor, mEarly.get())
                  : FbxReadBinaryFieldFile(bytes, size, mSections, *mStatus, name, ReadBudget()))) {
        mEarly.reset();
        mSections.clear();
        return false;
    }
    NoteUnclosedBlocks();
    return true;
}

// Bytes that are not a binary file pass, as the rule concerns the binary form alone. Variant 1
// refuses 7400 and older and variant 0 refuses 7500 and newer, so a 7400 file opens with variant 0
// and a 7500 file with variant 1. With another variant value neither limit applies.
bool FbxFieldFile::AcceptsBinaryVersion(const uint8_t* bytes, size_t size)
{
    uint32_t version = 0;
    if (!FbxIsBinaryFieldFile(bytes, size, &version)) return true;
    const char* name = mFileName.GetChars();
    if (mVariant == 1 && version <= 7400)
        return Fail(FbxErrorState::UnsupportedFileVersion, "Binary file version too old for this parser %s", name);
    if (mVariant == 0 && version >= 7500)
        return Fail(FbxErrorState::UnsupportedFileVersion, "Binary file version too new for this parser %s", name);
    return true;
}

bool FbxFieldFile::LoadImage(MemBytes image, size_t size, FbxFileHeaderRecord* header)
{
    mSections.clear();
    if (FbxIsBinaryFieldFile(image.get(), size)) {
        // The sections keep the image their values point into.
        if (!ReadBinarySections(image.get(), size)) return false;
        // Moving the owner does not move the block, so the pointers set during the parse stay
        // valid.
        mSections[0].AdoptImage(std::move(image), size);
        return FinishOpen(header);
    }
    // The parsed records keep copies of what they take from the text: the image goes once it is parsed.
    return LoadAsciiText(reinterpret_cast<const char*>(image.get()), size, header);
}

bool FbxFieldFile::LoadAsciiText(const char* text, size_t size, FbxFileHeaderRecord* header)
{
    mBinary = false;
    FbxFieldSection& section = mSections.emplace_back();
    if (!FbxParseAsciiFieldFile(text, size, section, *mStatus, mFileName.GetChars(), ReadBudget())) {
        mSections.clear();
        return false;
    }
    // The header block's FBXVersion, else the opening "; FBX 7.5.0 project file" comment; a file with
    // neither counts as version 1000.
    const int textVersion = FbxAsciiFileVersion(section, text, size);
    section.version = textVersion < 0 ? kHeaderlessVersion : textVersion;
    return FinishOpen(header);
}

// Last step of opening for both forms. mOpenForRead has to be set before the header pass, because
// OpenProject refuses without it. The pass clears it again when it refuses the file, which is what
// the test after it sees.
bool FbxFieldFile::FinishOpen(FbxFileHeaderRecord* header)
{
    mOpenForRead = true;
    RunHeaderPass(header);
    if (!mOpenForRead) return false;
    // The file counts as open now, so whatever the header fields left in the status is dropped.
    mStatus->Clear();
    // Quit checks start here, so the header pass itself runs to its end.
    mQuitChecks = true;
    return true;
}

void FbxFieldFile::NoteUnclosedBlocks()
{
    // Said once for each file opened, through the reader's manager (nothing without one).
    const bool unclosed = std::any_of(mSections.begin(), mSections.end(),
                                      [](const FbxFieldSection& section) { return section.unclosedBlocks; });
    if (!unclosed || mReader == nullptr) return;
    FbxMessageEmitter* emitter = mReader->GetManager().GetMessageEmitter();
    if (emitter == nullptr) return;
    // A file read from a stream names itself only when the stream gives a name.
    const std::string text = std::string("Binary FBX file") + (mFileName.IsEmpty() ? "" : " ") + mFileName.GetChars()
                             + ": its nested blocks end without the null record that closes them; they are read "
                               "to their records' end offsets";
    emitter->Emit(FbxLogMsg::CreateWarning(text.c_str()));
}

// Reads the header extension through the ordinary field calls, then closes the project, so the
// caller's own reading starts with nothing marked as read. Without a header record the version and
// the encryption field are still read.
void FbxFieldFile::RunHeaderPass(FbxFileHeaderRecord* header)
{
    if (header) header->Reset();
    if (!OpenProject()) return;
    if (FieldReadBegin("FBXHeaderExtension")) {
        if (FieldReadBlockBegin()) {
            // Tells a header that names a version apart from one where the version below is just
            // the default 0.
            mHasVersionHeader = FieldInstanceCount("FBXHeaderVersion") > 0 || FieldInstanceCount("FBXVersion") > 0;
            mHeaderVersion = FieldReadIntField("FBXVersion", 0);
            const int encryption = FieldReadIntField("EncryptionType", 0);
            if (encryption != 0) {
                CloseProject();
                // Clears mOpenForRead, which makes FinishOpen answer false. The file name is not
                // reset, so the message can still show it.
                ResetRead();
                // No cipher is known for encrypted files: refuse them plainly.
                Fail(FbxErrorState::UnknownError, "Encrypted FBX files are not supported %s", mFileName.GetChars());
                return;
            }
            if (header) {
                header->fileVersion = mHeaderVersion;
                if (FieldReadBegin("CurrentCameraResolution")) {
                    if (FieldReadBlockBegin()) {
                        // Set by the presence of the block; a field missing inside it gets its
                        // default.
                        header->valid = true;
                        header->text1 = FieldReadTextField("CameraName", "");
                        header->text2 = FieldReadTextField("CameraResolutionMode", "");
                        header->value1 = static_cast<uint64_t>(FieldReadInt64Field("CameraResolutionW", 0));
                        header->value2 = static_cast<uint64_t>(FieldReadInt64Field("CameraResolutionH", 0));
                        FieldReadBlockEnd();
                    }
                    FieldReadEnd();
                }
                if (FieldReadBegin("CreationTimeStamp")) {
                    if (FieldReadBlockBegin()) {
                        header->creationTimeStampValid = true;
                        header->year = FieldReadIntField("Year", 0);
                        header->month = FieldReadIntField("Month", 0);
                        header->day = FieldReadIntField("Day", 0);
                        header->hour = FieldReadIntField("Hour", 0);
                        header->minute = FieldReadIntField("Minute", 0);
                        header->second = FieldReadIntField("Second", 0);
                        header->millisecond = FieldReadIntField("Millisecond", 0);
                        FieldReadBlockEnd();
                    }
                    FieldReadEnd();
                }
                header->creator = FieldReadTextField("Creator", "");
                if (FieldReadBegin("OtherFlags")) {
                    if (FieldReadBlockBegin()) {
                        header->flagPLE = FieldReadIntField("FlagPLE", 0) != 0;
                        header->flagIOPlugin = FieldReadIntField("FlagIOPlugin", 0) != 0;
                        FieldReadBlockEnd();
                    }
                    FieldReadEnd();
                }
                // The reads above marked their fields as read. Rewinding makes them available
                // again to ReadHeaderSceneInfo, which is called on the same block.
                FieldReadRewindBlock();
                header->ReadHeaderSceneInfo(*this);
            }
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    } else if (header && mBinary) {
        // A binary file carries a version outside the header extension too, which section 0 holds.
        header->fileVersion = mSections[0].version;
    }
    CloseProject();
}

// Completes a pending write first but does not pass its result on. A caller that has to know
// whether the write worked calls CloseFile itself.
bool FbxFieldFile::Close()
{
    if (mOpenForWrite) CloseFile();
    ResetRead();
    mFilePath.Clear();
    mFileName.Clear();
    mMediaFolder.Clear();
    return true;
}

// ---- Sections ----

bool FbxFieldFile::OpenProject()
{
    // Passes do not nest: the section opened before has to be closed by CloseProject first.
    if (mCurrentSection != -1) return false;
    if (mOpenForWrite) {
        // A further pass of a binary file being written.
        if (!mBinary) return false;
        FbxFieldSection& section = mSections.emplace_back();
        section.version = mWriteVersion;
        mCurrentSection = static_cast<int>(mSections.size()) - 1;
        mWriteStack.clear();
        mWriteFieldOpen = false;
        return true;
    }
    if (!mOpenForRead || mSections.empty()) return false;
    return OpenExtensionSection(-1);
}

// Dropping the levels also drops their read marks, so opening the section again finds its fields
// unread.
void FbxFieldFile::CloseProject()
{
    mLevels.clear();
    mWriteStack.clear();
    mWriteFieldOpen = false;
    mCurrentSection = -1;
}

// Section 0 is the main one and is not counted: three sections give 2.
int FbxFieldFile::ExtensionSectionCount() const
{
    return mSections.empty() ? 0 : static_cast<int>(mSections.size()) - 1;
}

// The index counts the extension sections from 0, and -1 stands for the main one, so index 1 opens
// mSections[2]. The level made here is the bottom of the stack, which FieldReadBlockEnd leaves in
// place.
bool FbxFieldFile::OpenExtensionSection(int index)
{
    if (!mOpenForRead || mCurrentSection != -1) return false;
    const int section = index + 1;
    if (section < 0 || section >= static_cast<int>(mSections.size())) return false;
    mCurrentSection = section;
    mLevels.clear();
    auto level = std::make_unique<BlockLevel>();
    level->records = &mSections[static_cast<size_t>(section)].records;
    level->read.assign(level->records->size(), 0);
    mLevels.push_back(std::move(level));
    return true;
}

bool FbxFieldFile::CreateExtensionSection(bool open)
{
    if (!mOpenForWrite) {
        // A file being read is never written back: the request is refused without an error.
        mStatus->Clear();
        return false;
    }
    if (!mBinary || mCurrentSection != -1) return false;
    FbxFieldSection& section = mSections.emplace_back();
    section.version = mWriteVersion;
    // Without open, no section is current afterwards; fields written next still reach the new one,
    // because WriteSection falls back to the last section.
    if (open) mCurrentSection = static_cast<int>(mSections.size()) - 1;
    return true;
}

// Counts from the main section, unlike OpenExtensionSection: index 0 is the main section here. Out
// of range gives 0.
int FbxFieldFile::SectionVersion(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSections.size())) return 0;
    return mSections[static_cast<size_t>(index)].version;
}

// Gives the version of the section now open, and 0 between passes. Code that may run outside a
// pass has to ask SectionVersion instead, as FieldReadTime does.
int FbxFieldFile::GetFileVersion() const
{
    return mCurrentSection < 0 ? 0 : mSections[static_cast<size_t>(mCurrentSection)].version;
}

bool FbxFieldFile::IsVersion2000OrLater() const
{
    if (mSections.empty()) return false;
    return mSections[0].version >= 2000;
}

const char* FbxFieldFile::OpenedFileName() const { return mFileName.GetChars(); }

// A match lifts the protection, so later calls answer true whatever they pass; a mismatch leaves
// it in place.
bool FbxFieldFile::CheckPassword(const char* password)
{
    if (!mPasswordProtected) return true;
    if (password && mPassword.Compare(password) == 0) {
        mPasswordProtected = false;
        return true;
    }
    return false;
}

void FbxFieldFile::ProtectWithPassword(const char* password)
{
    mPassword = password != nullptr ? password : "";
    mPasswordProtected = true;
}

// ---- Field navigation ----

FbxFieldFile::BlockLevel* FbxFieldFile::Level() { return mLevels.empty() ? nullptr : mLevels.back().get(); }

const FbxFieldFile::BlockLevel* FbxFieldFile::Level() const { return mLevels.empty() ? nullptr : mLevels.back().get(); }

// Makes the next unread field of that name current and puts the value cursor at its start. With
// three fields of one name, three pairs of begin and end visit them in file order and the fourth
// begin answers false. Each name has its own position, so the order of different names in the file
// does not matter.
bool FbxFieldFile::FieldReadBegin(const char* name)
{
    BlockLevel* level = Level();
    // To the caller a quit request looks like a missing field; StatusShowsQuit tells the two
    // apart.
    if (!level || StopForQuit(name)) return false;
    BlockLevel::NameList* list = level->Find(name);
    if (!list) return false;
    while (list->next < list->indices.size() && level->read[list->indices[list->next]]) ++list->next;
    if (list->next >= list->indices.size()) return false;
    // The former field's storage goes even when that field was not ended. Such a field stays
    // unread and can be found again.
    level->DropFieldStorage();
    level->currentIndex = list->indices[list->next];
    level->current = &(*level->records)[level->currentIndex];
    level->valueCursor = 0;
    return true;
}

// The mark is set here, not at the begin. Without this call, a loop over FieldReadBegin would get
// the same field again and again.
void FbxFieldFile::FieldReadEnd()
{
    BlockLevel* level = Level();
    if (!level || !level->current) return;
    level->read[level->currentIndex] = 1;
    level->current = nullptr;
    level->valueCursor = 0;
    level->DropFieldStorage();
}

// Picks by position among the fields of that name and ignores the read marks, so it can return to
// a field already read. It does not move the name's next position, but FieldReadEnd marks the
// field as usual, and FieldReadBegin then passes over it.
bool FbxFieldFile::FieldReadBeginAt(const char* name, int index)
{
    BlockLevel* level = Level();
    if (!level || index < 0 || StopForQuit(name)) return false;
    BlockLevel::NameList* list = level->Find(name);
    if (!list || static_cast<size_t>(index) >= list->indices.size()) return false;
    level->DropFieldStorage();
    level->currentIndex = list->indices[static_cast<size_t>(index)];
    level->current = &(*level->records)[level->currentIndex];
    level->valueCursor = 0;
    return true;
}

// Enters the current field's block as a new level with its own read marks. The outer level keeps
// its current field and cursor, so after FieldReadBlockEnd the caller is back on that field and
// still has to end it.
bool FbxFieldFile::FieldReadBlockBegin()
{
    BlockLevel* level = Level();
    if (!level || !level->current) return false;
    // In a section whose blocks end without their null record an empty block leaves no trace: every record may
    // hold one, and one without records is entered as an empty block, as its ASCII twin's "{ }" is.
    const bool unclosed = mCurrentSection >= 0 && mSections[static_cast<size_t>(mCurrentSection)].unclosedBlocks;
    if (!level->current->hasBlock && !unclosed) return false;
    // The section's top level counts as one, so kFbxMaxFieldDepth nested blocks are allowed and
    // the next one is refused.
    if (mLevels.size() > static_cast<size_t>(kFbxMaxFieldDepth))
        return Fail(FbxErrorState::InvalidFile, "File is corrupted %s", mFileName.GetChars());
    auto inner = std::make_unique<BlockLevel>();
    inner->records = &level->current->children;
    inner->read.assign(inner->records->size(), 0);
    // One level inflates the large arrays of its blocks ahead and one the small ones (binary files alone compress
    // arrays); the small ones' level may hold the large ones' below it.
    bool large = false;
    bool small = false;
    for (const auto& outer : mLevels) {
        if (!outer->ahead) continue;
        (outer->ahead->HoldsLarge() ? large : small) = true;
    }
    // Skipped when an outer level holds the large arrays, since its work covers the blocks below
    // it and this one's arrays would be taken up twice.
    if (!large) inner->ahead = FbxFieldInflateAhead::Start(*inner->records, FileImage(), mEarly.get());
    // The small ones are started where neither kind is at work further out and no large work has
    // just begun here.
    if (mBinary && !inner->ahead && !large && !small)
        inner->ahead = FbxFieldInflateAhead::StartSmall(*inner->records);
    mLevels.push_back(std::move(inner));
    return true;
}

// Popping the level frees its storage, so texts and converted or inflated arrays read inside the
// block are gone unless they were copied or taken with FieldTakeArrayBlock.
void FbxFieldFile::FieldReadBlockEnd()
{
    // The section's top level stays.
    if (mLevels.size() > 1) mLevels.pop_back();
}

// Resets the per-name positions along with the read marks. With the marks alone, next would stay
// past the earlier fields and they would not be found. A field that is open stays current.
void FbxFieldFile::FieldReadRewindBlock()
{
    BlockLevel* level = Level();
    if (!level) return;
    std::fill(level->read.begin(), level->read.end(), uint8_t{0});
    for (auto& entry : level->names) entry.second.next = 0;
}

// Counts the fields of the name whether read or not, which makes it the right bound for a loop
// over FieldReadBeginAt.
int FbxFieldFile::FieldInstanceCount(const char* name)
{
    BlockLevel* level = Level();
    if (!level) return 0;
    const BlockLevel::NameList* list = level->Find(name);
    return list ? static_cast<int>(list->indices.size()) : 0;
}

int FbxFieldFile::FieldValueCount() const
{
    const BlockLevel* level = Level();
    return level && level->current ? static_cast<int>(level->current->values.size()) : 0;
}

// Counts what is left, where FieldValueCount gives the total: after two reads of a five-value
// field this is 3 and the other still 5.
int FbxFieldFile::FieldReadValueCount() const
{
    const BlockLevel* level = Level();
    if (!level || !level->current) return 0;
    return static_cast<int>(level->current->values.size() - level->valueCursor);
}

// Null means no level, no current field or no value left. The single reads turn that into their
// zero or empty answers.
const FbxFieldValue* FbxFieldFile::PeekValue() const
{
    const BlockLevel* level = Level();
    if (!level || !level->current || level->valueCursor >= level->current->values.size()) return nullptr;
    return &level->current->values[level->valueCursor];
}

// The cursor moves by one value whatever its kind, so a read of an unfitting kind uses the value
// up as well.
const FbxFieldValue* FbxFieldFile::NextValue()
{
    const FbxFieldValue* value = PeekValue();
    if (value) ++Level()->valueCursor;
    return value;
}

// With no value left the answer is 'S', the same as for a text; FieldReadValueCount tells the two
// cases apart.
char FbxFieldFile::FieldReadPeekType() const
{
    const FbxFieldValue* value = PeekValue();
    return value ? value->type : 'S';
}

// Gives the element count without moving the cursor, so a caller can plan its memory first. The
// answer is 0 for a value that is not an array, and for a compressed one whose full size exceeds
// its stored size times kPeekInflateRatio.
uint32_t FbxFieldFile::FieldReadPeekArrayCount() const
{
    const FbxFieldValue* value = PeekValue();
    uint64_t size = 0;
    if (!value || !value->IsArray() || !FbxFieldArraySize(*value, size, nullptr, nullptr)) return 0;
    if (value->encoding != 0 && size > value->storedSize * kPeekInflateRatio) return 0;
    return value->count;
}

// True when an array read of this type has to inflate the next value: binary file, encoding 1, the
// same kind, and at least one element. 'b' is left out because ReadArray puts flags into a
// converted copy instead of an inflated block.
bool FbxFieldFile::FieldReadPeekInflates(char type) const
{
    const FbxFieldValue* value = PeekValue();
    return mBinary && value != nullptr && value->IsArray() && value->encoding == 1 && value->type == type && type != 'b'
           && value->count > 0;
}

const FbxFieldRecord* FbxFieldFile::CurrentField() const
{
    const BlockLevel* level = Level();
    return level ? level->current : nullptr;
}

// Builds a text such as "Objects"/"Geometry" "Cube"/"Vertices". The object's name is added when a
// deeper record is being read too, so the innermost record shows its own name alone. The walk ends
// at the first level without a current field.
std::string FbxFieldFile::RecordPath() const
{
    // The records being read, from the top: an object's record shows the object's name.
    std::string path;
    for (size_t n = 0; n < mLevels.size(); ++n) {
        const FbxFieldRecord* record = mLevels[n]->current;
        if (!record) break;
        if (!path.empty()) path += "/";
        path += "\"" + record->name + "\"";
        const std::string object = FbxFieldObjectName(*record);
        if (!object.empty() && n + 1 < mLevels.size() && mLevels[n + 1]->current) path += " \"" + object + "\"";
    }
    return path;
}

std::string FbxFieldFile::CurrentPlace() const { return Place().Where(); }

// The loop stops at the same level as RecordPath, so the text and the byte offset speak of the
// same record. A text file gets no byte, and neither does a record whose at is 0.
FbxPlace FbxFieldFile::Place() const
{
    FbxPlace place;
    place.file = mFileName.GetChars();
    const std::string path = RecordPath();
    if (path.empty()) return place;
    place.record = "record " + path;
    const FbxFieldRecord* record = nullptr;
    for (const auto& level : mLevels) {
        if (!level->current) break;
        record = level->current;
    }
    if (mBinary && record && record->at != 0) place.byte = int64_t(record->at);
    return place;
}

const char* FbxFieldFile::CorruptArrayMessage() const { return mCorruptArray.GetMessage(); }

// Reads made after the corrupt array may have changed the status, so the first array noted is put
// back unless the status shows an invalid file already.
bool FbxFieldFile::StatusShowsCorruption(FbxErrorState& status) const
{
    if (mCorruptArray.GetCode() != FbxErrorState::Success && status.GetCode() != FbxErrorState::InvalidFile)
        status = mCorruptArray;
    return status.GetCode() == FbxErrorState::InvalidFile;
}

// Writes the message kept by StopForQuit into the given status, which may have changed since the
// quit was noticed.
bool FbxFieldFile::StatusShowsQuit(FbxErrorState& status) const
{
    if (mQuit.empty()) return false;
    status.SetError(FbxErrorState::UnknownError, "%s", mQuit.c_str());
    return true;
}

// Once a quit has been seen the answer stays true until ResetRead, so callers find no further
// fields and the read winds down. The first time, a message with the path of the record about to
// be read is built, reported and kept.
bool FbxFieldFile::StopForQuit(const char* name)
{
    if (!mQuit.empty()) return true;
    if (!mQuitChecks || !Platform::IsQuitRequested()) return false;
    std::string path;
    for (size_t n = 0; n < mLevels.size(); ++n) {
        const bool last = n + 1 == mLevels.size();
        const FbxFieldRecord* current = mLevels[n]->current;
        // The innermost level shows the name asked for, because that field is not current yet;
        // outer levels show the field they are in. With a null name, as from ReadArray, the
        // innermost current field is shown instead.
        const std::string part = last && name ? std::string(name) : current ? current->name : std::string();
        if (!last || !part.empty()) path += (path.empty() ? "\"" : "/\"") + part + "\"";
    }
    const std::string message = std::string("Quit requested: the read of ") + mFileName.GetChars()
                                + " stopped before record " + (path.empty() ? "\"\"" : path);
    Fail(FbxErrorState::UnknownError, "%s", message.c_str());
    mQuit = mStatus->GetMessage();
    return true;
}

// Puts a description of the array into the status and keeps the first one for
// StatusShowsCorruption. For 3,000 doubles of 8 bytes it speaks of 24,000 bytes.
void FbxFieldFile::NoteCorruptArray(const FbxFieldValue& value)
{
    FbxPlace place;
    place.file = mFileName.GetChars();
    const std::string path = RecordPath();
    if (!path.empty()) place.record = "record " + path;
    // The place named lies 13 bytes before the array's data: data at offset 1,013 gives byte
    // 1,000. Data outside the image gets no byte, as the pointer difference would mean nothing
    // there.
    if (mBinary && mImageBegin && value.data >= mImageBegin + 13 && value.data <= mImageBegin + mImageSize)
        place.byte = int64_t(value.data - mImageBegin) - 13;
    const int width = FbxFieldTypeWidth(value.type);
    const uint64_t bytes = static_cast<uint64_t>(value.count) * static_cast<uint64_t>(width > 0 ? width : 1);
    const std::string why =
            "array of " + FbxErrorState::Grouped(value.count) + " " + FbxFieldArrayElementName(value.type) + " ("
            + FbxErrorState::Grouped(bytes) + " bytes) "
            + (value.encoding == 1
                       ? "does not inflate from its " + FbxErrorState::Grouped(value.storedSize) + " compressed bytes"
                       : "is not stored as its size says");
    mStatus->SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", place, why);
    if (mCorruptArray.GetCode() == FbxErrorState::Success) mCorruptArray = *mStatus;
}

// ---- Value reads ----

int32_t FbxFieldFile::FieldReadInt() { return static_cast<int32_t>(FieldReadInt64()); }

// Gives 0 for a stored 0 and for a missing value alike; a caller that has to tell them apart asks
// FieldReadValueCount first.
int64_t FbxFieldFile::FieldReadInt64()
{
    const FbxFieldValue* value = NextValue();
    return value ? value->AsInt64() : 0;
}

// A text is judged by its first character: "True", "yes" and "1" are true, while "0", "false" and
// an empty text are false.
bool FbxFieldFile::FieldReadBool()
{
    const FbxFieldValue* value = NextValue();
    if (!value) return false;
    if (value->type == 'S') {
        const std::string_view text = value->Text();
        return !text.empty()
               && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y'
                   || (text[0] >= '1' && text[0] <= '9'));
    }
    // Tested as a double, so 0.5 is true; cut to an integer it would be 0.
    if (value->type == 'F' || value->type == 'D') return value->scalar.d != 0.0;
    return value->AsInt64() != 0;
}

float FbxFieldFile::FieldReadFloat() { return static_cast<float>(FieldReadDouble()); }

double FbxFieldFile::FieldReadDouble()
{
    const FbxFieldValue* value = NextValue();
    return value ? value->AsDouble() : 0.0;
}

// The narrow reads keep the low bits of the 64-bit value: a stored 300 read by FieldReadUInt8
// gives 44, and -1 read by FieldReadUInt32 gives 4,294,967,295.
int8_t FbxFieldFile::FieldReadInt8() { return static_cast<int8_t>(FieldReadInt64()); }
uint8_t FbxFieldFile::FieldReadUInt8() { return static_cast<uint8_t>(FieldReadInt64()); }
int16_t FbxFieldFile::FieldReadInt16() { return static_cast<int16_t>(FieldReadInt64()); }
uint16_t FbxFieldFile::FieldReadUInt16() { return static_cast<uint16_t>(FieldReadInt64()); }
uint32_t FbxFieldFile::FieldReadUInt32() { return static_cast<uint32_t>(FieldReadInt64()); }
uint64_t FbxFieldFile::FieldReadUInt64() { return static_cast<uint64_t>(FieldReadInt64()); }

// The text returned belongs to the level and lives until the field changes or ends. Numbers are
// written out as text, and an array gives an empty one. A missing value gives an empty constant,
// so the result is not null.
const char* FbxFieldFile::FieldReadText()
{
    BlockLevel* level = Level();
    const FbxFieldValue* value = NextValue();
    if (!value || !level) return "";
    std::string& text = level->texts.emplace_back();
    if (value->type == 'S' || value->type == 'R') {
        const std::string_view stored = value->Text();
        // A text ends at its first NUL, as a C text does.
        text.assign(stored.substr(0, std::min(stored.size(), stored.find('\0'))));
    } else if (value->IsNumber()) {
        // 64 characters are enough for what to_chars gives for a double or a 64-bit integer, so
        // its error code needs no test.
        char buffer[64];
        const auto result = (value->type == 'F' || value->type == 'D')
                                    ? std::to_chars(buffer, buffer + sizeof(buffer), value->scalar.d)
                                    : std::to_chars(buffer, buffer + sizeof(buffer), value->scalar.i);
        // to_chars writes no closing zero, so the length comes from its end pointer.
        text.assign(buffer, result.ptr);
    }
    return text.c_str();
}

// Takes the first byte of a text, or a number as the character code itself: the text "Yes" and the
// number 89 both give 'Y'. An empty text gives 0.
char FbxFieldFile::FieldReadCharacter()
{
    const FbxFieldValue* value = NextValue();
    if (!value) return 0;
    if (value->type == 'S' || value->type == 'R') return value->storedSize ? static_cast<char>(value->data[0]) : 0;
    return static_cast<char>(value->AsInt64());
}

void FbxFieldFile::FieldReadTime(FbxTickTime& time) { time = FieldReadTime(); }

// The version decides what the number means: from 2001 on it is whole ticks, before that seconds,
// so 1.5 in a version 2000 file is one and a half seconds. Outside a pass the main section's
// version counts. FieldWriteTime has to use the same limit.
FbxTickTime FbxFieldFile::FieldReadTime()
{
    const FbxFieldValue* value = NextValue();
    if (!value) return FbxTickTime(0);
    const int version = mCurrentSection >= 0 ? GetFileVersion() : SectionVersion(0);
    if (version >= kTickTimeVersion) return FbxTickTime(value->AsInt64());
    FbxTickTime time;
    time.SetSecondsDouble(value->AsDouble());
    return time;
}

// Values missing at the end come out as 0.0: a two-value field read with count 3 gives its two
// values and a 0.0.
void FbxFieldFile::FieldReadDoubles(double* out, int count)
{
    if (!out) return;
    for (int n = 0; n < count; ++n) out[n] = FieldReadDouble();
}

void FbxFieldFile::FieldReadDouble3(double* out) { FieldReadDoubles(out, 3); }
void FbxFieldFile::FieldReadDouble4(double* out) { FieldReadDoubles(out, 4); }

// Hands out the stored bytes without copying or decoding: a compressed array comes compressed, and
// base64 text comes as text. Null with length 0 means a missing value, an unfitting kind or more
// than INT_MAX bytes, and a value that was there is used up even then.
const void* FbxFieldFile::FieldReadRawBytes(int& length)
{
    length = 0;
    const FbxFieldValue* value = NextValue();
    if (!value || (value->type != 'R' && value->type != 'S' && !value->IsArray())) return nullptr;
    if (value->storedSize > INT_MAX) return nullptr;
    length = static_cast<int>(value->storedSize);
    return value->data;
}

// Takes no arrays, unlike FieldReadRawBytes, and decodes the text of an ASCII file. Decoded bytes
// belong to the level and go with the field, while stored bytes are handed out where they are.
const void* FbxFieldFile::FieldReadBytes(int& length)
{
    length = 0;
    BlockLevel* level = Level();
    const FbxFieldValue* value = NextValue();
    if (!value || !level || (value->type != 'R' && value->type != 'S')) return nullptr;
    if (value->storedSize > INT_MAX) return nullptr;
    if (mBinary || value->type == 'R') {
        length = static_cast<int>(value->storedSize);
        return value->data;
    }
    // ASCII files hold raw bytes as base64 text.
    std::vector<uint8_t>& bytes = level->arrays.emplace_back();
    if (!FbxAsciiDecodeBytes(reinterpret_cast<const char*>(value->data), value->storedSize, bytes)) return nullptr;
    // Taken before the extra zero is added, so that the zero is not counted.
    length = static_cast<int>(bytes.size());
    bytes.push_back(0); // a valid pointer even for zero bytes
    return bytes.data();
}

namespace {

// One stored number as another type; a float past an integer type's range saturates there (a plain cast is
// undefined).
template <typename To, typename From>
To ElementAs(From value)
{
    if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) return FbxSaturateCast<To>(value);
    else return static_cast<To>(value);
}

// Converts the elements one by one, each read at n times its stored width. Integers change type by
// a plain cast, which may cut them to their low bits; floats go through ElementAs.
template <typename To>
void ConvertElements(const FbxFieldValue& value, const std::vector<uint8_t>& stored, To* out)
{
    Platform::ByteReader in(stored.data(), stored.size());
    for (uint32_t n = 0; n < value.count; ++n) {
        switch (value.type) {
        case 'b':
        case 'c':
            out[n] = static_cast<To>(in.U8At(n));
            break;
        case 'i':
            out[n] = static_cast<To>(in.LeAt<int32_t>(4ull * n));
            break;
        case 'l':
            out[n] = static_cast<To>(in.LeAt<int64_t>(8ull * n));
            break;
        case 'f':
            out[n] = ElementAs<To>(in.LeAt<float>(4ull * n));
            break;
        case 'd':
            out[n] = ElementAs<To>(in.LeAt<double>(8ull * n));
            break;
        default:
            out[n] = To{};
        }
    }
}

} // namespace

FbxFieldImage FbxFieldFile::FileImage() const { return mSections.empty() ? FbxFieldImage() : mSections[0].Image(); }

// Asks the early inflater first, then the levels from the innermost outwards. True means the
// matter is settled, not that there are bytes: a corrupt array and a quit answer true as well, so
// ReadArray tests bytes too. False leaves the inflating to the caller.
bool FbxFieldFile::InflatedAhead(const FbxFieldValue& value, uint64_t size, MemBytes& bytes)
{
    FbxFieldInflateAhead::Taken taken = mEarly ? mEarly->Take(value, bytes) : FbxFieldInflateAhead::Taken::NotHere;
    for (auto level = mLevels.rbegin(); level != mLevels.rend() && taken == FbxFieldInflateAhead::Taken::NotHere;
         ++level) {
        if ((*level)->ahead) taken = (*level)->ahead->Take(value, bytes);
    }
    // A long array no level inflated is inflated apart too, so that a quit request need not wait for it.
    if (taken == FbxFieldInflateAhead::Taken::NotHere && FbxFieldInflateAhead::InflatesApart(value, size))
        taken = FbxFieldInflateAhead::InflateApart(value, size, bytes, FileImage());
    switch (taken) {
    case FbxFieldInflateAhead::Taken::NotHere:
        return false;
    case FbxFieldInflateAhead::Taken::Inflated:
        return true;
    case FbxFieldInflateAhead::Taken::Corrupted:
        NoteCorruptArray(value);
        return true;
    case FbxFieldInflateAhead::Taken::Quit:
        // The read stops (a read that does not answer quits inflates the array itself).
        return StopForQuit(nullptr);
    }
    return false;
}

// Takes one of three ways: the stored bytes in place, the elements in a block the level keeps, or
// a converted copy. A failure gives count 0 and a pointer to kEmptyArray, so callers have to go by
// the count, not the pointer. Blocks and copies live until the field changes or ends.
const void* FbxFieldFile::ReadArray(char type, int& count)
{
    count = 0;
    BlockLevel* level = Level();
    const FbxFieldValue* value = NextValue();
    if (!value || !level || !value->IsArray() || value->count > static_cast<uint32_t>(INT_MAX)) return kEmptyArray;
    // An array without elements needs no work, so it does not ask for a quit.
    if (value->count > 0 && StopForQuit(nullptr)) return kEmptyArray;
    // Binary files answer only the stored kind; ASCII arrays have no kind of their own and convert.
    const bool same = value->type == type || (type == 'b' && value->type == 'c') || (type == 'c' && value->type == 'b');
    if (!same && mBinary) return kEmptyArray;
    const int width = FbxFieldTypeWidth(type);
    // In place needs uncompressed bytes of exactly the size the count implies, at an address that
    // is a multiple of the element width. Doubles at an address not divisible by 8 are copied
    // instead, as they could not be read through a double pointer. Flags are left out because a
    // stored byte such as 2 is no valid bool.
    if (same && value->encoding == 0 && type != 'b'
        && reinterpret_cast<uintptr_t>(value->data) % static_cast<uintptr_t>(width) == 0
        && value->storedSize == static_cast<uint64_t>(value->count) * static_cast<uint64_t>(width)) {
        count = static_cast<int>(value->count);
        return value->data;
    }
    if (same && type != 'b' && value->count > 0) {
        // The elements as stored, inflated straight into memory the level keeps (not zeroed first: every byte is
        // written).
        uint64_t size = 0;
        if (!FbxFieldArraySize(*value, size, mStatus, mFileName.GetChars())) {
            NoteCorruptArray(*value);
            return kEmptyArray;
        }
        MemBytes bytes;
        if (!InflatedAhead(*value, size, bytes)) {
            bytes = MemTryAllocateBytes(static_cast<size_t>(size));
            if (!bytes || !FbxFieldArrayBytesInto(*value, bytes.get(), size, mStatus, mFileName.GetChars())) {
                NoteCorruptArray(*value);
                return kEmptyArray;
            }
        } else if (!bytes) {
            // InflatedAhead settled the array without bytes and has already put the reason into
            // the status.
            return kEmptyArray;
        }
        count = static_cast<int>(value->count);
        // Moving the owner into the deque leaves the elements at their address, by which
        // FieldTakeArrayBlock finds the block again.
        return level->inflated.emplace_back(std::move(bytes)).get();
    }
    std::vector<uint8_t> stored;
    if (!FbxFieldArrayBytes(*value, stored, mStatus, mFileName.GetChars())) {
        NoteCorruptArray(*value);
        return kEmptyArray;
    }
    std::vector<uint8_t>& out = level->arrays.emplace_back();
    const size_t elements = value->count;
    if (same && type != 'b') {
        out.swap(stored);
    } else {
        // The eight spare bytes keep data() non-null for an array without elements. They are not
        // part of the count.
        out.resize(elements * static_cast<size_t>(width) + 8);
        switch (type) {
        case 'b': {
            // Going through double lets one conversion serve the different stored kinds: a
            // non-zero number stays non-zero, 0.5 included, and becomes true.
            std::vector<double> numbers(elements);
            ConvertElements(*value, stored, numbers.data());
            bool* flags = reinterpret_cast<bool*>(out.data());
            for (size_t n = 0; n < elements; ++n) flags[n] = numbers[n] != 0.0;
            break;
        }
        case 'c':
            ConvertElements(*value, stored, reinterpret_cast<uint8_t*>(out.data()));
            break;
        case 'i':
            ConvertElements(*value, stored, reinterpret_cast<int32_t*>(out.data()));
            break;
        case 'l':
            ConvertElements(*value, stored, reinterpret_cast<int64_t*>(out.data()));
            break;
        case 'f':
            ConvertElements(*value, stored, reinterpret_cast<float*>(out.data()));
            break;
        case 'd':
            ConvertElements(*value, stored, reinterpret_cast<double*>(out.data()));
            break;
        default:
            return kEmptyArray;
        }
    }
    count = static_cast<int>(elements);
    return out.data();
}

// Lets a caller keep an inflated array beyond its field without copying the elements. A pointer
// handed out in place or from a converted copy is not among the blocks, and the empty result tells
// the caller to copy instead. The block is resized to the bytes asked for, or to 1 when that is 0.
MemBytes FbxFieldFile::FieldTakeArrayBlock(const void* elements, size_t bytes)
{
    BlockLevel* level = Level();
    if (level == nullptr || elements == nullptr) return {};
    for (auto block = level->inflated.rbegin(); block != level->inflated.rend(); ++block) {
        if (block->get() != elements) continue;
        void* resized = MemReallocate(block->get(), std::max<size_t>(bytes, 1));
        // The level still owns the block at this point, so after a failed resize the elements stay
        // readable there.
        if (resized == nullptr) return {};
        // The old pointer was moved from (or is the same block): the level no longer holds it.
        static_cast<void>(block->release());
        return MemBytes(static_cast<uint8_t*>(resized));
    }
    return {};
}

// The typed reads differ in the kind they ask for. In a binary file the stored kind has to match,
// so an array stored as 'f' gives count 0 here; in a text file the numbers are converted.
const double* FbxFieldFile::FieldReadDoubleArray(int& count)
{
    return static_cast<const double*>(ReadArray('d', count));
}
const float* FbxFieldFile::FieldReadFloatArray(int& count) { return static_cast<const float*>(ReadArray('f', count)); }
const int32_t* FbxFieldFile::FieldReadIntArray(int& count)
{
    return static_cast<const int32_t*>(ReadArray('i', count));
}
const int32_t* FbxFieldFile::FieldReadRawIntArray(int& count)
{
    return static_cast<const int32_t*>(ReadArray('i', count));
}
const int64_t* FbxFieldFile::FieldReadInt64Array(int& count)
{
    return static_cast<const int64_t*>(ReadArray('l', count));
}
// Flags and bytes accept each other's stored kind, because ReadArray takes 'b' and 'c' as the
// same.
const bool* FbxFieldFile::FieldReadBoolArray(int& count) { return static_cast<const bool*>(ReadArray('b', count)); }
const uint8_t* FbxFieldFile::FieldReadByteArray(int& count)
{
    return static_cast<const uint8_t*>(ReadArray('c', count));
}

// ---- Whole-field reads ----

int32_t FbxFieldFile::FieldReadIntField(const char* name, int32_t defaultValue)
{
    // This makes a new field current at the present level. A field already open there is replaced,
    // so its block has to be entered before fields inside it are read.
    if (!FieldReadBegin(name)) return defaultValue;
    const int32_t value = FieldReadInt();
    FieldReadEnd();
    return value;
}

bool FbxFieldFile::FieldReadBoolField(const char* name, bool defaultValue)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const bool value = FieldReadBool();
    FieldReadEnd();
    return value;
}

int64_t FbxFieldFile::FieldReadInt64Field(const char* name, int64_t defaultValue)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const int64_t value = FieldReadInt64();
    FieldReadEnd();
    return value;
}

double FbxFieldFile::FieldReadDoubleField(const char* name, double defaultValue)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const double value = FieldReadDouble();
    FieldReadEnd();
    return value;
}

float FbxFieldFile::FieldReadFloatField(const char* name, float defaultValue)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const float value = FieldReadFloat();
    FieldReadEnd();
    return value;
}

char FbxFieldFile::FieldReadCharField(const char* name, char defaultValue)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const char value = FieldReadCharacter();
    FieldReadEnd();
    return value;
}

// The text is copied into a member because FieldReadEnd frees the level's texts. The next call
// overwrites that member, so a caller needing two texts at once has to copy the first, as
// RunHeaderPass does by storing them in the header record.
const char* FbxFieldFile::FieldReadTextField(const char* name, const char* defaultValue)
{
    if (!FieldReadBegin(name)) {
        mFieldTextScratch.assign(defaultValue ? defaultValue : "");
        return mFieldTextScratch.c_str();
    }
    mFieldTextScratch.assign(FieldReadText());
    FieldReadEnd();
    return mFieldTextScratch.c_str();
}

void FbxFieldFile::FieldReadDouble3Field(const char* name, double* out, const double* defaultValue)
{
    FieldReadDoublesField(name, out, defaultValue, 3);
}

// With neither field nor default, out keeps what it held, so a caller can preset it. A field with
// too few values is filled up with 0.0, not from the default.
void FbxFieldFile::FieldReadDoublesField(const char* name, double* out, const double* defaultValue, int count)
{
    if (!out || count <= 0) return;
    if (FieldReadBegin(name)) {
        FieldReadDoubles(out, count);
        FieldReadEnd();
    } else if (defaultValue) {
        std::copy(defaultValue, defaultValue + count, out);
    }
}

void FbxFieldFile::FieldReadTimeField(FbxTickTime& time, const char* name)
{
    // Set first, so that a missing field gives 0 and not the value of an earlier read.
    time = FbxTickTime(0);
    if (!FieldReadBegin(name)) return;
    time = FieldReadTime();
    FieldReadEnd();
}

void FbxFieldFile::FieldReadTimeSpanField(FbxTickTimeSpan& span, const char* name)
{
    span = FbxTickTimeSpan();
    if (!FieldReadBegin(name)) return;
    // Read into named values one after the other, because the order in which function arguments
    // are evaluated is not fixed and start and stop could change places.
    const FbxTickTime start = FieldReadTime();
    const FbxTickTime stop = FieldReadTime();
    span.Set(start, stop);
    FieldReadEnd();
}

// ---- Opening for writing ----

bool FbxFieldFile::BeginWrite(int fileVersion, bool binary, bool encrypted)
{
    if (encrypted) {
        // No cipher is known: an encrypted file cannot be written.
        if (mWriteFile) {
            std::fclose(mWriteFile);
            mWriteFile = nullptr;
        }
        return Fail(FbxErrorState::UnknownError, "Encrypted FBX files are not supported %s", mFileName.GetChars());
    }
    mBinary = binary;
    mWriteVersion = fileVersion;
    mSections.clear();
    FbxFieldSection& section = mSections.emplace_back();
    section.version = fileVersion;
    // Section 0 is current from the start, so header and body can be written without a call to
    // OpenProject.
    mCurrentSection = 0;
    mWriteStack.clear();
    mWriteFieldOpen = false;
    mEmbeddedWritten.clear();
    // Set last, as the field writes do nothing while it is false.
    mOpenForWrite = true;
    return true;
}

bool FbxFieldFile::OpenForWrite(const char* path, FbxFileWriter* writer, int fileVersion, bool binary, bool encrypted)
{
    Close();
    if (!path || !*path) return Fail(FbxErrorState::UnknownError, "Unable to create file %s", path);
    mFilePath = path;
    mFileName = FbxPathTools::GetFileName(path);
    // Refused before the file is opened, because opening it for writing would empty a file already
    // at this path.
    if (encrypted) return BeginWrite(fileVersion, binary, encrypted);
    // Text mode leaves the line ends to the platform, while a binary file needs its bytes written
    // unchanged.
    mWriteFile = FbxFileTools::OpenFile(path, binary ? "wb" : "w");
    if (!mWriteFile) return Fail(FbxErrorState::UnknownError, "Unable to create file %s", path);
    mWriter = writer;
    return BeginWrite(fileVersion, binary, encrypted);
}

// The stream stays the caller's: CloseFile writes to it and forgets it without closing it, so it
// has to live until then.
bool FbxFieldFile::OpenStreamForWrite(FbxStream* stream, void* streamData, FbxFileWriter* writer, int fileVersion,
                                      bool binary, bool encrypted)
{
    Close();
    if (!stream) return Fail(FbxErrorState::UnknownError, "Unable to create file %s", "");
    if (stream->GetState() != FbxStream::StateOpen && !stream->Open(streamData))
        return Fail(FbxErrorState::UnknownError, "Unable to create file %s", "");
    mWriteStream = stream;
    mWriteStreamData = streamData;
    mWriter = writer;
    return BeginWrite(fileVersion, binary, encrypted);
}

bool FbxFieldFile::WriteWithHeader(bool binary, bool encrypted, FbxFileHeaderRecord* header)
{
    if (!WritePreamble()) return false;
    BeginHeaderExtension();
    WriteHeaderFields(*header);
    EndHeaderExtension();
    BeginBody();
    (void)binary;
    (void)encrypted;
    // The field writers return nothing and leave their errors in the status, so the status decides
    // the result.
    return mStatus->GetCode() == 0;
}

bool FbxFieldFile::OpenForWriteWithHeader(const char* path, FbxFileWriter* writer, bool binary, bool encrypted,
                                          FbxFileHeaderRecord* header)
{
    // Tested before anything is created, because the file version is taken from the header.
    if (!header) return Fail(FbxErrorState::InvalidParameter, "Invalid header record %s", "");
    if (!OpenForWrite(path, writer, header->fileVersion, binary, encrypted)) return false;
    return WriteWithHeader(binary, encrypted, header);
}

bool FbxFieldFile::OpenStreamForWriteWithHeader(FbxStream* stream, void* streamData, FbxFileWriter* writer, bool binary,
                                                bool encrypted, FbxFileHeaderRecord* header)
{
    if (!header) return Fail(FbxErrorState::InvalidParameter, "Invalid header record %s", "");
    if (!OpenStreamForWrite(stream, streamData, writer, header->fileVersion, binary, encrypted)) return false;
    return WriteWithHeader(binary, encrypted, header);
}

// The two banner comments become the first records of a text file, ahead of the header extension.
// A binary file gets no record here.
bool FbxFieldFile::WritePreamble()
{
    if (!mOpenForWrite) return Fail(FbxErrorState::UnknownError, "Unable to create file %s", mFileName.GetChars());
    if (!mBinary) {
        // The ASCII banner: "; FBX 7.4.0 project file".
        int major = 0;
        int minor = 0;
        int revision = 0;
        SplitFileVersion(mWriteVersion, major, minor, revision);
        char line[64];
        std::snprintf(line, sizeof(line), " FBX %d.%d.%d project file", major, minor, revision);
        WriteComment(line);
        WriteComment(" ----------------------------------------------------");
    }
    return true;
}

// Leaves the block open so that header fields can follow; EndHeaderExtension has to close it
// again.
void FbxFieldFile::BeginHeaderExtension()
{
    FieldWriteBegin("FBXHeaderExtension");
    FieldWriteBlockBegin();
}

// Fills the block opened by BeginHeaderExtension with the fields RunHeaderPass looks for. The
// camera and time stamp blocks are left out when the record marks them as not valid, so a later
// read finds no block and leaves its marks unset.
void FbxFieldFile::WriteHeaderFields(const FbxFileHeaderRecord& header)
{
    FieldWriteIntField("FBXHeaderVersion", 1003);
    FieldWriteIntField("FBXVersion", mWriteVersion);
    if (mBinary) FieldWriteIntField("EncryptionType", 0);
    if (header.valid) {
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteStringField("CameraName", header.text1.GetChars());
        FieldWriteStringField("CameraResolutionMode", header.text2.GetChars());
        FieldWriteIntField("CameraResolutionW", static_cast<int32_t>(header.value1));
        FieldWriteIntField("CameraResolutionH", static_cast<int32_t>(header.value2));
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    if (header.creationTimeStampValid) {
        FieldWriteBegin("CreationTimeStamp");
        FieldWriteBlockBegin();
        FieldWriteIntField("Version", 1000);
        FieldWriteIntField("Year", header.year);
        FieldWriteIntField("Month", header.month);
        FieldWriteIntField("Day", header.day);
        FieldWriteIntField("Hour", header.hour);
        FieldWriteIntField("Minute", header.minute);
        FieldWriteIntField("Second", header.second);
        FieldWriteIntField("Millisecond", header.millisecond);
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    FieldWriteStringField("Creator", header.creator.GetChars());
    // A missing flag reads back as 0, so a flag is written when it is set, and the block when at
    // least one is.
    if (header.flagIOPlugin || header.flagPLE) {
        FieldWriteBegin("OtherFlags");
        FieldWriteBlockBegin();
        if (header.flagPLE) FieldWriteIntField("FlagPLE", 1);
        if (header.flagIOPlugin) FieldWriteIntField("FlagIOPlugin", 1);
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
}

void FbxFieldFile::EndHeaderExtension()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

void FbxFieldFile::BeginBody()
{
    if (!mOpenForWrite || mSections.empty()) return;
    mSections[0].version = mWriteVersion;
}

// Turns the records of all sections into one run of bytes and writes it at once. Nothing reaches
// the file or stream earlier, so a conversion that fails has written nothing. A short write counts
// as a failure.
bool FbxFieldFile::Flush()
{
    std::vector<uint8_t> binary;
    std::string text;
    const void* bytes = nullptr;
    size_t size = 0;
    if (mBinary) {
        FbxBinaryWriteOptions options;
        options.version = static_cast<uint32_t>(mWriteVersion);
        options.compressArrays = mCompressArrays;
        options.compressMinSize = static_cast<uint32_t>(mCompressMinSize);
        options.compressLevel = mCompressLevel;
        if (!FbxWriteBinaryFieldFile(mSections, options, binary))
            return Fail(FbxErrorState::UnknownError, "File is too large for its version %s", mFileName.GetChars());
        bytes = binary.data();
        size = binary.size();
    } else {
        FbxFieldAsciiOptions options;
        // With mVersion7Form set, older versions are raised to 7000: 6100 is printed as 7000,
        // while 7400 stays.
        options.fileVersion = mVersion7Form ? std::max(mWriteVersion, 7000) : mWriteVersion;
        options.longLines = mLongAsciiLines;
        for (const FbxFieldSection& section : mSections)
            if (!FbxPrintAsciiFieldFile(section, options, text, *mStatus)) return false;
        bytes = text.data();
        size = text.size();
    }
    bool ok = true;
    if (mWriteFile) ok = std::fwrite(bytes, 1, size, mWriteFile) == size;
    else if (mWriteStream) ok = mWriteStream->Write(bytes, size) == size;
    if (!ok) return Fail(FbxErrorState::UnknownError, "Unable to write file %s", mFileName.GetChars());
    return true;
}

bool FbxFieldFile::CloseFile()
{
    if (!mOpenForWrite) return false;
    // Cleared before the flush, so a second call, such as the one from the destructor, returns
    // without writing again.
    mOpenForWrite = false;
    bool ok = Flush();
    if (mWriteFile) {
        // fclose stands first in the expression, so the file is closed even after a failed flush.
        // Its own result counts too, since buffered bytes may not be written until then.
        ok = std::fclose(mWriteFile) == 0 && ok;
        mWriteFile = nullptr;
    }
    mWriteStream = nullptr;
    mWriteStreamData = nullptr;
    mWriteStack.clear();
    mWriteFieldOpen = false;
    mCurrentSection = -1;
    return ok;
}

// ---- Field writes ----

FbxFieldSection& FbxFieldFile::WriteSection()
{
    if (mCurrentSection < 0) {
        // Fields written outside a pass go to the last section.
        mCurrentSection = static_cast<int>(mSections.size()) - 1;
    }
    return mSections[static_cast<size_t>(mCurrentSection)];
}

// Appends a record to the innermost open block, or to the section when no block is open. While the
// field is open, its record is the last of that list, which is how the value writers find it.
void FbxFieldFile::FieldWriteBegin(const char* name)
{
    if (!mOpenForWrite || mSections.empty()) return;
    std::vector<FbxFieldRecord>& list = mWriteStack.empty() ? WriteSection().records : mWriteStack.back()->children;
    FbxFieldRecord& record = list.emplace_back();
    record.name = name ? name : "";
    mWriteFieldOpen = true;
}

// Closing just clears the flag, as the record already holds its values. An end without an open
// field sets an error and changes nothing else.
void FbxFieldFile::FieldWriteEnd()
{
    if (!mOpenForWrite) return;
    if (!mWriteFieldOpen) {
        Fail(FbxErrorState::UnknownError, "Write field error : Field not opened%s", "");
        return;
    }
    mWriteFieldOpen = false;
}

void FbxFieldFile::FieldWriteBlockBegin()
{
    if (!mOpenForWrite) return;
    if (!mWriteFieldOpen) {
        Fail(FbxErrorState::UnknownError, "Write field error : Field not opened%s", "");
        return;
    }
    std::vector<FbxFieldRecord>& list = mWriteStack.empty() ? WriteSection().records : mWriteStack.back()->children;
    FbxFieldRecord& record = list.back();
    record.hasBlock = true;
    // The pointer stays valid while it is on the stack: new records go into this record's children
    // or deeper, so the list that holds the record does not grow until the block ends.
    mWriteStack.push_back(&record);
    // With the block open, a value can no longer be added to this field by mistake; a child has to
    // be begun first.
    mWriteFieldOpen = false;
}

void FbxFieldFile::FieldWriteBlockEnd()
{
    if (!mOpenForWrite || mWriteStack.empty()) return;
    mWriteStack.pop_back();
    // The field that owns the block is again the last of its list, so the FieldWriteEnd that
    // follows closes that field.
    mWriteFieldOpen = true;
}

void FbxFieldFile::WriteComment(const char* text)
{
    if (!mOpenForWrite || mBinary || mSections.empty()) return;
    std::vector<FbxFieldRecord>& list = mWriteStack.empty() ? WriteSection().records : mWriteStack.back()->children;
    // A comment between the values of an open field would split it: it goes after the field.
    FbxFieldRecord& record = list.emplace_back();
    record.name = text ? text : "";
    record.flags = kFieldRecordComment;
    // The comment is now the last record of its list, and a value written next would land in it if
    // the field still counted as open.
    mWriteFieldOpen = false;
}

// Adds an empty value of the given type to the open field for the caller to fill in. Null tells
// the caller to write nothing: the file is not open for writing, which is passed over silently, or
// no field is open, which sets an error.
FbxFieldValue* FbxFieldFile::WriteValue(char type)
{
    if (!mOpenForWrite) return nullptr;
    if (!mWriteFieldOpen) {
        Fail(FbxErrorState::UnknownError, "Write field error : Field not opened%s", "");
        return nullptr;
    }
    std::vector<FbxFieldRecord>& list = mWriteStack.empty() ? WriteSection().records : mWriteStack.back()->children;
    return &list.back().AddValue(type);
}

// Reserves room in the section and returns it for the caller to fill. The size is tested before
// the value is added, so a refused block leaves the field as it was.
uint8_t* FbxFieldFile::WriteRawValue(uint64_t size)
{
    if (static_cast<int64_t>(size) > RawDataLimit()) {
        Fail(FbxErrorState::UnknownError, "Raw data size too large for current file mode%s", "");
        return nullptr;
    }
    FbxFieldValue* value = WriteValue('R');
    if (!value) return nullptr;
    uint8_t* bytes = WriteSection().Reserve(static_cast<size_t>(size));
    value->count = static_cast<uint32_t>(size);
    value->storedSize = size;
    value->data = bytes;
    return bytes;
}

// Null is written as an empty text, so the value still takes its place and those after it keep
// their positions.
void FbxFieldFile::FieldWriteString(const char* text)
{
    if (FbxFieldValue* value = WriteValue('S'))
        FbxFieldSection::SetText(WriteSection(), *value, text ? std::string_view(text) : std::string_view());
}

void FbxFieldFile::FieldWriteObjectName(const char* text)
{
    if (FbxFieldValue* value = WriteValue('S')) {
        FbxFieldSection::SetText(WriteSection(), *value, text ? std::string_view(text) : std::string_view());
        value->flags |= kFieldValueObjectName;
    }
}

void FbxFieldFile::FieldWriteInt(int32_t value)
{
    if (FbxFieldValue* out = WriteValue('I')) out->scalar.i = value;
}
// The bits are kept and the number is stored as signed: 4,294,967,295 becomes -1, which
// FieldReadUInt32 turns back.
void FbxFieldFile::FieldWriteUInt(uint32_t value)
{
    if (FbxFieldValue* out = WriteValue('I')) out->scalar.i = static_cast<int32_t>(value);
}
// A flag has no type code of its own here: it is stored as the integer 1 or 0, which FieldReadBool
// accepts.
void FbxFieldFile::FieldWriteBool(bool value)
{
    if (FbxFieldValue* out = WriteValue('I')) out->scalar.i = value ? 1 : 0;
}
// A character is stored as one byte of type code 'C', the code the readers of FBX files expect for fields such as
// "Shading" ('Z' is not a code of the format).
void FbxFieldFile::FieldWriteChar(char value)
{
    if (FbxFieldValue* out = WriteValue('C')) out->scalar.i = static_cast<int8_t>(value);
}
// A value of 200 is stored as -56, the same byte, and FieldReadUInt8 gives 200 again.
void FbxFieldFile::FieldWriteUChar(uint8_t value)
{
    if (FbxFieldValue* out = WriteValue('C')) out->scalar.i = static_cast<int8_t>(value);
}
void FbxFieldFile::FieldWriteShort(int16_t value)
{
    if (FbxFieldValue* out = WriteValue('Y')) out->scalar.i = value;
}
// A value of 65,535 is stored as -1 and comes back through FieldReadUInt16.
void FbxFieldFile::FieldWriteUShort(uint16_t value)
{
    if (FbxFieldValue* out = WriteValue('Y')) out->scalar.i = static_cast<int16_t>(value);
}
void FbxFieldFile::FieldWriteInt64(int64_t value)
{
    if (FbxFieldValue* out = WriteValue('L')) out->scalar.i = value;
}
void FbxFieldFile::FieldWriteUInt64(uint64_t value)
{
    if (FbxFieldValue* out = WriteValue('L')) out->scalar.i = static_cast<int64_t>(value);
}
// Held as a double in memory; the type code 'F' is what records that the value is a float.
void FbxFieldFile::FieldWriteFloat(float value)
{
    if (FbxFieldValue* out = WriteValue('F')) out->scalar.d = value;
}
void FbxFieldFile::FieldWriteDouble(double value)
{
    if (FbxFieldValue* out = WriteValue('D')) out->scalar.d = value;
}

// Null adds no value and sets no error, so FieldWriteDoublesField called with null leaves a field
// without values.
void FbxFieldFile::FieldWriteDoubles(const double* values, int count)
{
    if (!values) return;
    for (int n = 0; n < count; ++n) FieldWriteDouble(values[n]);
}

// The counterpart of FieldReadTime: ticks from version 2001 on, seconds before. It goes by the
// version of the current section, or that of the write when no section is open.
void FbxFieldFile::FieldWriteTime(FbxTickTime time)
{
    const int version = mCurrentSection >= 0 ? GetFileVersion() : mWriteVersion;
    if (version >= kTickTimeVersion) FieldWriteInt64(time.Get());
    else FieldWriteDouble(time.GetSecondsDouble());
}

bool FbxFieldFile::FieldWriteRawBytes(const void* data, int64_t size)
{
    if (!mOpenForWrite) return false;
    // Null is accepted together with size 0 and gives an empty raw value; with bytes to copy it is
    // refused.
    if (size < 0 || (size > 0 && !data)) return false;
    uint8_t* bytes = WriteRawValue(static_cast<uint64_t>(size));
    if (!bytes) return false;
    if (size) std::memcpy(bytes, data, static_cast<size_t>(size));
    return true;
}

// Packs the elements tightly, then stores them compressed or as they are. Two points of three
// doubles at a stride of 32 have elementBytes 24: the groups at source bytes 0 and 32 land at 0
// and 24, size is 48 and the stored count is 6. A stride of 0 or less means that the groups
// already follow each other without gaps.
void FbxFieldFile::WriteArray(char type, int count, const void* data, int perElement, int stride, int width)
{
    if (!mOpenForWrite) return;
    if (count < 0 || perElement <= 0 || (count > 0 && !data)) return;
    // Multiplied in 64 bits, as the product of two ints may not fit in 32. The count of a value is
    // stored in 32 bits: 3,000,000,000 elements still pass and 5,000,000,000 are refused.
    const uint64_t total = static_cast<uint64_t>(count) * static_cast<uint64_t>(perElement);
    if (total > UINT32_MAX) {
        Fail(FbxErrorState::UnknownError, "Array too large %s", mFileName.GetChars());
        return;
    }
    FbxFieldValue* value = WriteValue(type);
    if (!value) return;
    FbxFieldSection& section = WriteSection();
    const size_t elementBytes = static_cast<size_t>(perElement) * static_cast<size_t>(width);
    const size_t size = static_cast<size_t>(total) * static_cast<size_t>(width);
    std::vector<uint8_t> packed(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    const size_t step = stride > 0 ? static_cast<size_t>(stride) : elementBytes;
    for (int n = 0; n < count; ++n) std::memcpy(packed.data() + n * elementBytes, source + n * step, elementBytes);
    // Flags are stored as exactly 0 or 1, whatever non-zero byte the caller's memory held.
    if (type == 'b')
        for (uint8_t& byte : packed) byte = byte != 0 ? 1 : 0;
    value->count = static_cast<uint32_t>(total);
    if (mBinary && mCompressArrays && size >= static_cast<size_t>(mCompressMinSize) && size > 0) {
        // Goes into compress2 as the room available and comes back as the length used, which
        // becomes the stored size.
        uLongf bound = compressBound(static_cast<uLong>(size));
        std::vector<uint8_t> compressed(bound);
        // Levels from -1 to 9 are passed on as they are; 12, for example, falls back to zlib's
        // default instead of making the call fail.
        const int level = mCompressLevel < -1 || mCompressLevel > 9 ? Z_DEFAULT_COMPRESSION : mCompressLevel;
        if (compress2(compressed.data(), &bound, packed.data(), static_cast<uLong>(size), level) == Z_OK) {
            value->encoding = 1;
            value->storedSize = bound;
            value->data = section.Keep(compressed.data(), bound);
            return;
        }
    }
    // Reached by text files, by arrays below the minimum size, with compression switched off, and
    // when compress2 fails: the array is then stored uncompressed, not lost.
    value->encoding = 0;
    value->storedSize = size;
    value->data = section.Keep(packed.data(), size);
}

// In the array writers count is the number of groups and perElement the values in each, so 100
// points are written with count 100 and perElement 3. The stride is in bytes, not in elements.
void FbxFieldFile::FieldWriteByteArray(int count, const void* data, int perElement, int stride)
{
    WriteArray('c', count, data, perElement, stride, 1);
}
void FbxFieldFile::FieldWriteIntArray(int count, const int32_t* data, int perElement, int stride)
{
    WriteArray('i', count, data, perElement, stride, 4);
}
void FbxFieldFile::FieldWriteInt64Array(int count, const int64_t* data, int perElement, int stride)
{
    WriteArray('l', count, data, perElement, stride, 8);
}
void FbxFieldFile::FieldWriteFloatArray(int count, const float* data, int perElement, int stride)
{
    WriteArray('f', count, data, perElement, stride, 4);
}
void FbxFieldFile::FieldWriteDoubleArray(int count, const double* data, int perElement, int stride)
{
    WriteArray('d', count, data, perElement, stride, 8);
}
void FbxFieldFile::FieldWriteBoolArray(int count, const bool* data, int perElement, int stride)
{
    // The flags are copied with a width of 1, which is right just where a bool takes one byte.
    static_assert(sizeof(bool) == 1);
    WriteArray('b', count, data, perElement, stride, 1);
}

// Writes a complete field in one call, as do the methods below. It appends a record of its own, so
// it belongs between fields or inside an entered block; called while a field is open, it would
// leave that field closed to further values.
void FbxFieldFile::FieldWriteStringField(const char* name, const char* text)
{
    FieldWriteBegin(name);
    FieldWriteString(text);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteIntField(const char* name, int32_t value)
{
    FieldWriteBegin(name);
    FieldWriteInt(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteInt64Field(const char* name, int64_t value)
{
    FieldWriteBegin(name);
    FieldWriteInt64(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteBoolField(const char* name, bool value)
{
    FieldWriteBegin(name);
    FieldWriteBool(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteCharField(const char* name, char value)
{
    FieldWriteBegin(name);
    FieldWriteChar(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteDoubleField(const char* name, double value)
{
    FieldWriteBegin(name);
    FieldWriteDouble(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteFloatField(const char* name, float value)
{
    FieldWriteBegin(name);
    FieldWriteFloat(value);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteDoublesField(const char* name, const double* values, int count)
{
    FieldWriteBegin(name);
    FieldWriteDoubles(values, count);
    FieldWriteEnd();
}
void FbxFieldFile::FieldWriteTimeField(const char* name, FbxTickTime time)
{
    FieldWriteBegin(name);
    FieldWriteTime(time);
    FieldWriteEnd();
}
// Writes start before stop, the order in which FieldReadTimeSpanField takes the two values.
void FbxFieldFile::FieldWriteTimeSpanField(const char* name, const FbxTickTimeSpan& span)
{
    FieldWriteBegin(name);
    FieldWriteTime(span.GetStart());
    FieldWriteTime(span.GetStop());
    FieldWriteEnd();
}

} // namespace Tessarine::fbx
