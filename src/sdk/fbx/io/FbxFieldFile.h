#pragma once
// FbxFieldFile: the FBX file container through which the FBX readers and writers reach a file, in the binary or the
// ASCII form. A file is one or more sections (section 0 is the main one) of nested named fields (records, see
// FbxFieldRecord.h), each with typed values and an optional nested block.
//
// Reading: an open loads and checks the whole file (binary) or parses it (ASCII) into the record model, then runs the
// header pass over "FBXHeaderExtension" into the caller's FbxFileHeaderRecord. A per-name cursor walks the current
// block: FieldReadBegin(name) makes the next unread field of that name current, FieldReadEnd marks it read; typed
// reads take the current field's values one after the other. Numbers are parsed and printed without the locale.
//
// Writing: FieldWrite* build the record model of the current section; CloseProject / CloseFile turn it into bytes
// (binary, with compressed arrays by the array options) or text (ASCII) and write them out.
//
// Files:
//   FbxFieldFile.cpp        open, sections, header pass, cursors, reads, writes
//   FbxFieldFileBinary.cpp  the binary form (FbxReadBinaryFieldFile / FbxWriteBinaryFieldFile)
//   FbxFieldFileAscii.cpp   the ASCII form (FbxParseAsciiFieldFile / FbxPrintAsciiFieldFile, FbxFieldRecord.h)
//   FbxFieldFileMedia.cpp   media folder, paths, embedded files, template folders, OpenSecondaryFile

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

class FbxFileAccess;
class FbxFileWriter;
class FbxStream;
class FbxXRefResolver;

// major = version / 1000, minor = (version % 1000) / 100, revision = version % 100 (7400 gives 7, 4, 0).
void SplitFileVersion(int version, int& major, int& minor, int& revision);

// ---- The binary form (FbxFieldFileBinary.cpp) ----

// The 27-byte preamble: "Kaydara FBX Binary  ", 0x00 0x1A 0x00, uint32 version.
constexpr size_t kFbxBinaryPreambleSize = 27;
// Deepest nesting of blocks a file may have.
constexpr int kFbxMaxFieldDepth = 256;

// True when the bytes start with the binary preamble (the version out when given).
bool FbxIsBinaryFieldFile(const uint8_t* bytes, size_t size, uint32_t* version = nullptr);
// Reads a whole binary file into sections (section 0 first, then the extension sections of the section table).
// Every length is checked against the file: false with status 7 "File is corrupted %s" (the file name) otherwise.
// The records are held to the budget: status 2 "Out of memory" at the record that passes it. A quit request is
// answered between records: status 1 naming the byte the read stopped at. Text values written as object names
// ("name\x00\x01class") are handed over as "class::name".
bool FbxReadBinaryFieldFile(std::unique_ptr<uint8_t[]> image, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget = {});
// The same over bytes that stay the caller's: the sections' values point into them, so they must outlive the
// sections unchanged.
bool FbxReadBinaryFieldFile(const uint8_t* bytes, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget = {});
class FbxFieldEarlyInflate;
// The same over bytes still being written by another thread in file order: each record's bytes are waited for
// before they are read, so that the records are read as the bytes come. The section table at the file's end is
// looked at once the whole file is there (a file that has one is then read again whole), so the sections and the
// status are those of the whole file's read. Bytes that never come: status 1 "Unable to open file %s". With early,
// the large arrays are offered to it as their records are read.
bool FbxReadBinaryFieldFile(const uint8_t* bytes, size_t size, std::vector<FbxFieldSection>& sections,
                            FbxErrorState& status, const char* fileName, const FbxFieldBudget& budget,
                            const FbxFieldBytesWait& waitFor, FbxFieldEarlyInflate* early = nullptr);
struct FbxBinaryWriteOptions {
    uint32_t version = 7400;
    bool compressArrays = true;
    // Arrays of fewer bytes are stored raw.
    uint32_t compressMinSize = 128;
    int compressLevel = 6;
};
// The binary bytes of the sections (preamble, section 0, extension sections, footer, section table).
// Texts "class::name" of values flagged as object names are stored as "name\x00\x01class".
bool FbxWriteBinaryFieldFile(const std::vector<FbxFieldSection>& sections, const FbxBinaryWriteOptions& options,
                             std::vector<uint8_t>& out);

// FbxFieldValue::flags: a text written as an object name ("class::name").
constexpr uint8_t kFieldValueObjectName = 2;

class FbxFieldFile {
public:
    // Variant 1 is the FBX 7.5 form: it refuses binary files of version 7400 or less; variant 0 refuses those of
    // 7500 or more. Failures are reported in the status (which the caller keeps alive; may be null).
    FbxFieldFile(int variant, FbxErrorState* status);
    virtual ~FbxFieldFile();
    FbxFieldFile(const FbxFieldFile&) = delete;
    FbxFieldFile& operator=(const FbxFieldFile&) = delete;

    int Variant() const { return mVariant; }
    FbxErrorState* Status() const { return mStatus; }
    // The message of the first array of this read whose stored bytes could not be read (code 7, naming the file
    // and the field), empty when every array read so far was whole. Later errors of the status do not clear it.
    const char* CorruptArrayMessage() const;
    // The end of a strict read: true when the status says the file is corrupted, an unreadable array of this
    // read first putting its message back where a later complaint took the status over.
    bool StatusShowsCorruption(FbxErrorState& status) const;
    // A quit request (SIGINT, SIGTERM: the platform's quit flag) seen during this read, once the file is open: from
    // then on no field begins and arrays read empty, so the reader's passes run out at once, and the status holds
    // code 1 "Quit requested: the read of <file> stopped before record <path>". Empty while none came.
    const char* QuitMessage() const { return mQuit.c_str(); }
    // The end of a read: true when a quit request cut it short, its message put back in the status.
    bool StatusShowsQuit(FbxErrorState& status) const;

    // ---- Options ----

    void SetCacheSize(int kib) { mCacheSize = kib; }
    int CacheSize() const { return mCacheSize; }
    // The larger ASCII raw-value limit.
    void SetLongAsciiLines(bool on) { mLongAsciiLines = on; }
    // The FBX 7 form of the writers (ASCII arrays as `*N { a: ... }`).
    void SetVersion7Form(bool on) { mVersion7Form = on; }
    void SetPassword(const char* password);
    void SetCompressArrays(bool on) { mCompressArrays = on; }
    void SetCompressMinSize(int bytes) { mCompressMinSize = bytes < 0 ? 0 : bytes; }
    void SetCompressLevel(int level) { mCompressLevel = level; }
    // The largest raw value accepted: 0x7FFFFFFF bytes in binary files, 2688 (long lines) or 762 in ASCII files.
    int64_t RawDataLimit() const;

    // ---- Opening for reading ----

    // Open for reading and run the header pass into the header record (may be null), calling its header-block hook
    // after the header block; false with the status set on failure (code 1 "Unable to open file %s", code 7
    // "File is corrupted %s", code 6 for the refused variant, code 5 for an encrypted file).
    bool OpenFile(const char* path, FbxFileReader* reader, FbxFileHeaderRecord* header);
    // The caller keeps the file object; it is read from its current size.
    bool OpenFileObject(FbxFileAccess* file, FbxFileReader* reader, FbxFileHeaderRecord* header);
    // A file whose stream holds it in memory (FbxStream::GetMemory) is read where it lies, without a copy: a binary
    // file's bytes must then stay as they are until the file is closed (a text file's only during the open).
    bool OpenStream(FbxStream* stream, void* streamData, FbxFileReader* reader, FbxFileHeaderRecord* header);
    // Opens another file (a take file) for reading without a header record; code 1 "Unable to open file %s".
    // (FbxFieldFileMedia.cpp)
    bool OpenSecondaryFile(const char* path, FbxFileReader* reader);
    // Closes the file (reading or writing without flushing); always true.
    bool Close();

    // ---- Sections ----

    // Makes section 0 current; false when a section is current already or there is none.
    bool OpenProject();
    void CloseProject();
    // Index of the current section or -1.
    int CurrentProjectIndex() const { return mCurrentSection; }
    int ExtensionSectionCount() const;
    bool OpenExtensionSection(int index);
    // A new section at the end of a file open for writing; opened when the flag is set.
    bool CreateExtensionSection(bool open);
    // The section's version number, 0 out of range.
    int SectionVersion(int index) const;
    // The version of the current section (0 when none is current).
    int GetFileVersion() const;
    // The header's "FBXVersion".
    int HeaderVersion() const { return mHeaderVersion; }
    // The open file's version number is 2000 or more (a file without a version header counts as 1000).
    bool IsVersion2000OrLater() const;
    bool IsBinary() const { return mBinary; }
    // The opened file's name without its folder.
    const char* OpenedFileName() const;
    // The opened file's full path ("" for streams and file objects).
    const char* OpenedFilePath() const { return mFilePath.GetChars(); }

    bool IsLegacyLayout() const { return mLegacyLayout; }
    void SetLegacyLayout(bool on) { mLegacyLayout = on; }

    // True while the file is protected and no password was accepted.
    bool IsPasswordProtected() const { return mPasswordProtected; }
    // True for an unprotected file or a matching password (which lifts the protection).
    bool CheckPassword(const char* password);
    // Protects the open file: until CheckPassword is given this password, the readers refuse it. Opening another
    // file lifts the protection.
    void ProtectWithPassword(const char* password);

    // ---- Media folder and paths (FbxFieldFileMedia.cpp) ----

    void SetXRefResolver(FbxXRefResolver* resolver) { mXRefResolver = resolver; }
    FbxXRefResolver* XRefResolver() const { return mXRefResolver; }
    void SetMediaFolder(const char* folder);
    const char* GetMediaFolder(bool create, const char* preferredFolder = nullptr);
    // The file's folder joined with the name, cleaned (an absolute name replaces the folder); held in a scratch
    // text shared with MakeRelativePath until its next use.
    const char* BuildMediaFolderPath(const char* name);
    // The same join kept in its own member text (the empty name: the folder with a trailing "/").
    const char* PathInFileFolder(const char* name);
    const char* MakeRelativeToFileFolder(const char* path);
    // The path relative to the folder of the file being written; in the scratch text of BuildMediaFolderPath.
    const char* MakeRelativePath(const char* path);
    const char* GetContainerTemplateFolder(const char* templateName, bool create);
    // Writes the raw bytes of the current field's values into a file (see FbxFieldFileMedia.cpp).
    virtual bool FieldReadEmbeddedFile(FbxText& fileName, FbxText& relativeName, const char* targetFolder,
                                       bool* written);
    // Into the open field: one raw value with the file's bytes (first name, else the second).
    bool FieldWriteEmbeddedFile(const char* fileName, const char* secondName);

    // ---- Field navigation ----

    bool FieldReadBegin(const char* name);
    void FieldReadEnd();
    bool FieldReadBeginAt(const char* name, int index);
    // Enters the current field's block; false for a field without one, except in a section whose blocks are not
    // closed by null records (FbxFieldSection::unclosedBlocks), where such a field is an empty block.
    bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    void FieldReadRewindBlock();
    int FieldInstanceCount(const char* name);
    // Values of the current field (0 without one), and those not read yet.
    int FieldValueCount() const;
    int FieldReadValueCount() const;
    // The type code of the next value; 'S' without a current field or past the last value.
    char FieldReadPeekType() const;
    // The element count the next value declares when it is an array (0 otherwise), known before its elements are
    // read (a compressed array is not inflated for it), for a caller that makes room for them ahead: 0 as well when
    // the stored bytes cannot give that many, or when a compressed array claims more than kPeekInflateRatio times
    // its stored bytes (a damaged count is then not trusted with memory before the stream is inflated; the read
    // itself still gives what the stream holds).
    static constexpr uint64_t kPeekInflateRatio = 16;
    uint32_t FieldReadPeekArrayCount() const;
    // Whether the next value is a compressed array of the type code (binary files): its read inflates it into a
    // block of its own, which FieldTakeArrayBlock can then hand over.
    bool FieldReadPeekInflates(char type) const;
    // The current field's record, null without one.
    const FbxFieldRecord* CurrentField() const;
    // Where the read is, for messages: "record "Objects"/"Geometry" "Geometry::Cube"/"Vertices" at byte 1,234"
    // (the records being read from the top, an object's record with the object's name, and in a binary file
    // the byte where the current one starts); empty outside every record.
    std::string CurrentPlace() const;
    // The same as a refusal's place, with the file's name.
    FbxPlace Place() const;

    // ---- Value reads (next value; 0, false or "" past the last value or without a current field) ----

    int32_t FieldReadInt();
    bool FieldReadBool();
    float FieldReadFloat();
    double FieldReadDouble();
    int64_t FieldReadInt64();
    const char* FieldReadText();
    char FieldReadCharacter();
    char FieldReadChar() { return FieldReadCharacter(); }
    int8_t FieldReadInt8();
    uint8_t FieldReadUInt8();
    int16_t FieldReadInt16();
    uint16_t FieldReadUInt16();
    int32_t FieldReadInt32() { return FieldReadInt(); }
    uint32_t FieldReadUInt32();
    int64_t FieldReadLong() { return FieldReadInt64(); }
    uint64_t FieldReadUInt64();
    void FieldReadTime(FbxTickTime& time);
    FbxTickTime FieldReadTime();
    void FieldReadDouble3(double* out);
    void FieldReadDouble4(double* out);
    void FieldReadDoubles(double* out, int count);
    // Raw bytes of the next value (ASCII: base64 decoded) and their count; null and 0 when absent.
    const void* FieldReadBytes(int& length);
    // The next value's bytes as stored.
    const void* FieldReadRawBytes(int& length);
    // The next value as a whole typed array; an empty shared value and count 0 when it is of another kind. The
    // values stay valid until the field ends.
    const double* FieldReadDoubleArray(int& count);
    const float* FieldReadFloatArray(int& count);
    const int32_t* FieldReadIntArray(int& count);
    const int32_t* FieldReadRawIntArray(int& count);
    const int64_t* FieldReadInt64Array(int& count);
    const bool* FieldReadBoolArray(int& count);
    const uint8_t* FieldReadByteArray(int& count);
    // The block a compressed array read in the current field was inflated into (elements: the start that read
    // gave), resized to bytes with MemReallocate and handed to the caller, who owns it from then on and may make it
    // the storage of what it reads, instead of copying the elements into fresh memory. Empty, the elements still
    // valid until the field ends, when they are not such a block (an array stored uncompressed, or converted) or it
    // cannot be resized.
    MemBytes FieldTakeArrayBlock(const void* elements, size_t bytes);

    // ---- Whole-field reads (begin the field, read, end it; the default when absent) ----

    int32_t FieldReadIntField(const char* name, int32_t defaultValue = 0);
    bool FieldReadBoolField(const char* name, bool defaultValue = false);
    int64_t FieldReadInt64Field(const char* name, int64_t defaultValue = 0);
    double FieldReadDoubleField(const char* name, double defaultValue = 0.0);
    float FieldReadFloatField(const char* name, float defaultValue = 0.0f);
    char FieldReadCharField(const char* name, char defaultValue = 0);
    // The text stays valid until the next text read.
    const char* FieldReadTextField(const char* name, const char* defaultValue = "");
    void FieldReadDouble3Field(const char* name, double* out, const double* defaultValue = nullptr);
    void FieldReadDoublesField(const char* name, double* out, const double* defaultValue, int count);
    // Time 0 when absent.
    void FieldReadTimeField(FbxTickTime& time, const char* name);
    // Start and stop; a zero span when absent.
    void FieldReadTimeSpanField(FbxTickTimeSpan& span, const char* name);

    // ---- Opening for writing ----

    bool OpenForWrite(const char* path, FbxFileWriter* writer, int fileVersion, bool binary, bool encrypted);
    bool OpenStreamForWrite(FbxStream* stream, void* streamData, FbxFileWriter* writer, int fileVersion, bool binary,
                            bool encrypted);
    // Opens with the header record's version, writes the preamble and the "FBXHeaderExtension" block and begins
    // the body.
    bool OpenForWriteWithHeader(const char* path, FbxFileWriter* writer, bool binary, bool encrypted,
                                FbxFileHeaderRecord* header);
    bool OpenStreamForWriteWithHeader(FbxStream* stream, void* streamData, FbxFileWriter* writer, bool binary,
                                      bool encrypted, FbxFileHeaderRecord* header);
    // False with "Unable to create file %s" when no file is open for writing.
    bool WritePreamble();
    void BeginHeaderExtension();
    // "FBXHeaderVersion" 1003, "FBXVersion", "EncryptionType" (binary), "CurrentCameraResolution" (when valid),
    // "CreationTimeStamp" (when valid), "Creator", "OtherFlags" (when a flag is set).
    void WriteHeaderFields(const FbxFileHeaderRecord& header);
    void EndHeaderExtension();
    // Starts the body and records the file version as the version of section 0.
    void BeginBody();
    // Ends the current section, writes the file and closes it; true on success.
    bool CloseFile();

    // ---- Field writes ----

    void FieldWriteBegin(const char* name);
    void FieldWriteEnd();
    void FieldWriteBlockBegin();
    void FieldWriteBlockEnd();
    // ASCII: "; text"; nothing in binary files.
    void WriteComment(const char* text);

    void FieldWriteString(const char* text);
    void FieldWriteString(const FbxText& text) { FieldWriteString(text.GetChars()); }
    // A text "class::name" stored as an object name in binary files.
    void FieldWriteObjectName(const char* text);
    void FieldWriteInt(int32_t value);
    void FieldWriteUInt(uint32_t value);
    void FieldWriteBool(bool value);
    void FieldWriteChar(char value);
    void FieldWriteUChar(uint8_t value);
    void FieldWriteShort(int16_t value);
    void FieldWriteUShort(uint16_t value);
    void FieldWriteInt64(int64_t value);
    void FieldWriteUInt64(uint64_t value);
    void FieldWriteFloat(float value);
    void FieldWriteDouble(double value);
    void FieldWriteDoubles(const double* values, int count);
    void FieldWriteDouble3(const double* values) { FieldWriteDoubles(values, 3); }
    void FieldWriteDouble4(const double* values) { FieldWriteDoubles(values, 4); }
    // A raw 64-bit time: 'L' ticks when the section's version is 2001 or later, else seconds as a double.
    void FieldWriteTime(FbxTickTime time);
    // A size above RawDataLimit is refused with "Raw data size too large for current file mode".
    bool FieldWriteRawBytes(const void* data, int64_t size);
    // count elements of perElement values each, stride bytes apart (0: packed).
    void FieldWriteByteArray(int count, const void* data, int perElement = 1, int stride = 0);
    void FieldWriteIntArray(int count, const int32_t* data, int perElement = 1, int stride = 0);
    void FieldWriteInt64Array(int count, const int64_t* data, int perElement = 1, int stride = 0);
    void FieldWriteFloatArray(int count, const float* data, int perElement = 1, int stride = 0);
    void FieldWriteDoubleArray(int count, const double* data, int perElement = 1, int stride = 0);
    void FieldWriteBoolArray(int count, const bool* data, int perElement = 1, int stride = 0);

    void FieldWriteStringField(const char* name, const char* text);
    void FieldWriteIntField(const char* name, int32_t value);
    void FieldWriteInt64Field(const char* name, int64_t value);
    void FieldWriteBoolField(const char* name, bool value);
    void FieldWriteCharField(const char* name, char value);
    void FieldWriteDoubleField(const char* name, double value);
    void FieldWriteFloatField(const char* name, float value);
    void FieldWriteDoublesField(const char* name, const double* values, int count);
    void FieldWriteTimeField(const char* name, FbxTickTime time);
    void FieldWriteTimeSpanField(const char* name, const FbxTickTimeSpan& span);

    // The sections as read or written so far (tests, the ASCII printer).
    const std::vector<FbxFieldSection>& Sections() const { return mSections; }

private:
    struct BlockLevel;
    struct WriteTarget;

    // Reading: the loaded bytes into sections, the variant check, the header pass.
    bool LoadImage(MemBytes image, size_t size, FbxFileHeaderRecord* header);
    // The ASCII form over text that stays the caller's (a stream's memory, or the image LoadImage holds).
    bool LoadAsciiText(const char* text, size_t size, FbxFileHeaderRecord* header);
    // The binary form over bytes that stay the caller's (a stream's memory).
    // A stream's memory still being written (FbxStream::IsFilling), read as its bytes come.
    bool LoadFilling(FbxStream* stream, const uint8_t* bytes, size_t size, FbxFileHeaderRecord* header);
    // With waitFor, the bytes are still being written (FbxStream::GetMemoryFilling).
    bool LoadBinaryInPlace(const uint8_t* bytes, size_t size, FbxFileHeaderRecord* header,
                           const FbxFieldBytesWait& waitFor = {});
    // The binary form's checks and sections, before the header pass.
    bool ReadBinarySections(const uint8_t* bytes, size_t size, const FbxFieldBytesWait& waitFor = {});
    // False, with the refusal in the status, when the bytes begin a binary file of a version this variant does not
    // read: looked at as soon as a file's first bytes are in, so that a file the other variant reads is not taken
    // whole into memory first.
    bool AcceptsBinaryVersion(const uint8_t* bytes, size_t size);
    // Open for reading: the header pass.
    bool FinishOpen(FbxFileHeaderRecord* header);
    // Reads the whole file object; path names the file in failure messages.
    bool ReadFromFile(FbxFileAccess& file, FbxFileHeaderRecord* header, const char* path);
    void RunHeaderPass(FbxFileHeaderRecord* header);
    // The one warning of a binary file read whose blocks end without their null record (to the reader's manager).
    void NoteUnclosedBlocks();
    void ResetRead();
    bool Fail(int32_t code, const char* format, const char* argument);
    // True once a quit request came after the open (noted the first time, naming the record about to be read:
    // the current fields of the entered blocks, then name, or the current field's own name when name is null).
    bool StopForQuit(const char* name);
    // Fails the current field's array with code 7 and keeps the first such message: it names the record path,
    // the array's byte offset in a binary file and what was wrong with it.
    void NoteCorruptArray(const FbxFieldValue& value);
    // The records being read from the top, as CurrentPlace names them.
    std::string RecordPath() const;
    // The next value of the current field (advancing the value cursor), null past the last one.
    const FbxFieldValue* NextValue();
    const FbxFieldValue* PeekValue() const;
    BlockLevel* Level();
    const BlockLevel* Level() const;
    // Typed array read of the next value into the field's scratch storage.
    const void* ReadArray(char type, int& count);
    // The value's size bytes when an entered block inflated them ahead or the array is long (inflated apart): true,
    // bytes empty and the status set when the stream does not inflate or a quit request stopped the read; false when
    // the caller inflates them.
    bool InflatedAhead(const FbxFieldValue& value, uint64_t size, MemBytes& bytes);
    // The binary file's image the values point into (none for text files and sections made in memory).
    FbxFieldImage FileImage() const;

    // Writing.
    bool BeginWrite(int fileVersion, bool binary, bool encrypted);
    bool WriteWithHeader(bool binary, bool encrypted, FbxFileHeaderRecord* header);
    FbxFieldSection& WriteSection();
    // A new value in the open field; null (status "Write field error : Field not opened") without one.
    FbxFieldValue* WriteValue(char type);
    // A raw value of size bytes for the caller to fill (FieldWriteEmbeddedFile); null without an open field.
    uint8_t* WriteRawValue(uint64_t size);
    void WriteArray(char type, int count, const void* data, int perElement, int stride, int width);
    bool Flush();

    FbxErrorState mLocalStatus;
    FbxErrorState* mStatus;
    int mVariant;
    int mCacheSize = 8;
    bool mLongAsciiLines = false;
    bool mVersion7Form = false;
    bool mCompressArrays = true;
    int mCompressMinSize = 128;
    int mCompressLevel = 6;
    FbxText mPassword;
    bool mPasswordProtected = false;
    bool mLegacyLayout = false;
    bool mBinary = true;
    bool mHasVersionHeader = false;
    int mHeaderVersion = 0;

    // The file: its full path, its name without the folder; the sections read or being written.
    FbxText mFilePath;
    FbxText mFileName;
    FbxErrorState mCorruptArray;
    // The quit note of this read (StopForQuit); the checks run from the end of the open on.
    std::string mQuit;
    bool mQuitChecks = false;
    // The bytes of the binary file being read (the values' offsets are counted from them).
    const uint8_t* mImageBegin = nullptr;
    size_t mImageSize = 0;
    // The reader that opened the file (null for none): its manager hears the container's notices.
    FbxFileReader* mReader = nullptr;
    std::vector<FbxFieldSection> mSections;
    // The large arrays of a file read as its bytes came, inflated as their records were read (null for none).
    std::shared_ptr<FbxFieldEarlyInflate> mEarly;
    int mCurrentSection = -1;
    bool mOpenForRead = false;

    // Reading state: the stack of entered blocks of the current section.
    std::vector<std::unique_ptr<BlockLevel>> mLevels;
    std::string mTextScratch;
    std::string mFieldTextScratch;

    // Writing state.
    bool mOpenForWrite = false;
    std::FILE* mWriteFile = nullptr;
    FbxStream* mWriteStream = nullptr;
    void* mWriteStreamData = nullptr;
    FbxFileWriter* mWriter = nullptr;
    int mWriteVersion = 0;
    // Records whose block is open, innermost last; the open field is the last record of the innermost block.
    std::vector<FbxFieldRecord*> mWriteStack;
    bool mWriteFieldOpen = false;

    // Media folder and paths (FbxFieldFileMedia.cpp).
    FbxXRefResolver* mXRefResolver = nullptr;
    FbxText mMediaFolder;
    FbxText mScratchPath;
    FbxText mFileFolderPath;
    FbxText mTemplateFolder;
    // Files written by FieldReadEmbeddedFile in this read, sorted.
    std::vector<std::string> mEmbeddedRead;
    // Files embedded by FieldWriteEmbeddedFile in this written file, sorted.
    std::vector<std::string> mEmbeddedWritten;
};

} // namespace Tessarine::fbx
