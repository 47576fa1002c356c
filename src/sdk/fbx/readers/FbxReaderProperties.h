#pragma once
// Property blocks, binary data, connections, embedded media, scene information, thumbnails and the small object
// records of FBX 7, 6 and 5 files.
//
// Every object reader hands its object's property block to the reader of its version: ReadProperties70 (FBX 7,
// declared with the FBX 7 reader), ReadProperties6 (FBX 6 "Properties70"/"Properties60") and ReadProperties5 /
// ReadUserProperties5 (FBX 5 legacy layout). Blob values and embedded files carry their bytes in nested "BinaryData"
// fields, delivered to an FbxBinarySink.
//
// Files:
//   FbxReaderProperties.cpp    property blocks of every version, binary data, the blob sink
//   FbxReaderConnections.cpp   "Connections" of every version
//   FbxReaderMedia.cpp         the FBX 7 "Embedding" section, the file sink, path lists
//   FbxReaderSceneInfo.cpp     "SceneInfo" records and thumbnails (read, and written by the FBX 6/5 summaries)
//   FbxReaderSmallRecords.cpp  selection nodes and sets, collections, documents, subdivision surfaces

#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxDocument;
class FbxDocumentInfo;
class FbxErrorState;
class FbxFieldFile;
class FbxObject;
class FbxObjectProperty;
class FbxThumbnail;
struct FbxFileReader7Private;
struct FbxReaderContext6;
struct FbxObjectRecord;

// ---- Binary data ----

// A receiver of the bytes of one "BinaryData" value: first the announced size, then the chunks in order.
class FbxBinarySink {
public:
    virtual ~FbxBinarySink() = default;
    // The byte count the record announces; false refuses the data.
    virtual bool Reserve(int32_t size) = 0;
    // One chunk; false refuses it.
    virtual bool Write(const void* bytes, int32_t count) = 0;
};

// Collects the bytes into a blob. The blob holds what the chunks supplied: Reserve only records the announced size
// (which bounds the writes), so a count far above the data allocates nothing; Blob() gives the bytes received.
class FbxBlobSink : public FbxBinarySink {
public:
    bool Reserve(int32_t size) override;
    bool Write(const void* bytes, int32_t count) override;
    // The bytes received so far as a blob value.
    FbxBlobValue Blob() const;
    // Stores the blob as the property's value (basic type 21, with the equality check).
    bool StoreInProperty(FbxObjectProperty& property) const;
    int32_t AnnouncedSize() const { return mAnnounced; }
    int32_t Received() const { return int32_t(mBytes.size()); }

private:
    std::vector<uint8_t> mBytes;
    int32_t mAnnounced = 0;
};

// Writes the bytes into a file at a path the caller has confined (see ReadEmbeddedFiles).
class FbxFileSink : public FbxBinarySink {
public:
    explicit FbxFileSink(const char* path) : mPath(path) {}
    ~FbxFileSink() override;
    // Closes a file opened before, creates the path's folder and opens the file for writing (binary).
    bool Reserve(int32_t size) override;
    // True when the file is open and every byte was written.
    bool Write(const void* bytes, int32_t count) override;
    // Closes the file; true when it was written without error.
    bool Close();
    const char* Path() const { return mPath.GetChars(); }

private:
    FbxText mPath;
    FbxFileAccess mFile;
    bool mWriteFailed = false;
};

// Reads the byte count (the current field's next value) and the nested "BinaryData" chunks into the sink; the
// current field stays current. Chunks past the count are cut at it; fewer bytes than announced are no error.
// Failures set code 1 on the status: "Error decoding binary data chunk. Cannot write data." (size refused) or
// "Error decoding binary data chunk. The file may be corrupted." (a chunk without bytes or refused).
bool ReadBinaryData(FbxFieldFile& file, FbxErrorState& status, FbxBinarySink& sink);
bool ReadBinaryData(FbxFileReader7Private& reader, FbxBinarySink& sink);

// ---- Property blocks ----

// The flag bits the readers set from the letters of a property record.
constexpr uint32_t kPropertyAnimatable = 2;
constexpr uint32_t kPropertyAnimated = 4;
constexpr uint32_t kPropertyCreatedByReader = 8;
constexpr uint32_t kPropertyUserDefined = 16;
constexpr uint32_t kPropertyHidden = 32;
constexpr uint32_t kPropertyLockMask = 0x780;
constexpr uint32_t kPropertyMuteMask = 0x7800;

// The lock (shift 7) or mute (shift 11) bits that a flags text gives for the letter: none without the letter, else
// the nibble after its first occurrence ('1'..'9' -> 1..9, 'a'..'e' -> 10..14, anything else 15).
uint32_t PropertyNibbleBits(const char* flags, char letter, int shift);

// FBX 7: ReadProperties70 (declared with the FBX 7 reader) reads "Properties70" of the current block; this is its
// body on any container (the FBX 7 readers pass their own).
bool ReadProperties70(FbxFieldFile& file, FbxErrorState& status, FbxObject& object);

// FBX 6: "Properties70" (tried first) or "Properties60" of the current block. False when neither exists. Records
// flagged 'N' address the node's attribute; with acceptAttributeProperties false they are skipped.
bool ReadProperties6(FbxFieldFile& file, FbxErrorState& status, FbxObject& object, bool acceptAttributeProperties);
bool ReadProperties6(FbxReaderContext6& reader, FbxObject& object, bool acceptAttributeProperties);
// ReadProperties6(FbxReaderContext6&, FbxObject&) of FbxReaderObjects.h passes true; in an FBX 5 read (context
// version 5) it reads the FBX 5 "Properties" block instead (ReadProperties5).

// FBX 5 (legacy layout only; always true): the "Properties" block by the object's existing property names, and each
// "UserProperty" block as a new user property.
bool ReadProperties5(FbxReaderContext6& reader, FbxObject& object);
bool ReadUserProperties5(FbxReaderContext6& reader, FbxObject& object);

// ---- Connections ----

// FBX 7: ReadConnections is declared with the FBX 7 reader. A connection that would make a node its own ancestor is
// refused (and recorded in the reader's cycleRefused).
// FBX 6 ("Connect" records by full name) and FBX 5 ("OO", "PO", "OP" only); always true.
bool ReadConnections6(FbxReaderContext6& reader, FbxDocument* document);
bool ReadConnections5(FbxReaderContext6& reader);
// FBX 6: a deformer, a weighted map, or a texture bound for a camera or light node goes to the node's first
// attribute (which may be null).
void RedirectConnectionDestination6(FbxObject* source, FbxObject*& destination);
// Applies one resolved connection (source property or object to destination property or object). FBX 7 repeats a
// texture under a layered texture and a material under a node. False when refused: a node that would become its
// own ancestor.
bool ApplyConnection(FbxObject* source, FbxObject* destination, const FbxObjectProperty& sourceProperty,
                     const FbxObjectProperty& destinationProperty, bool version7);
// True when connecting source under destination would make a node its own ancestor (source is destination or one
// of its ancestors through node parent links).
bool ClosesParentCycle(const FbxObject* source, const FbxObject* destination);

// ---- Embedded media (FBX 7) ----

// ReadEmbeddedFiles is declared with the FBX 7 reader. Each stored file is written inside the media folder under
// the last component of its "Filename" (so "../x" and "C:\x" both land in the folder); a name without a plain last
// component is refused with code 1. A read from a stream writes into the folder the importer named (the reader's
// SetMediaFolder or the "ExtractFolder" option); without one, code 1.
// The consumers of the stored file (name as stored): each consumer's path-list entry is replaced by the name.
void ReadEmbeddedFileConsumers(FbxFileReader7Private& reader, const char* name);
// The list's entries ('|'-separated, empty entries dropped) with the entry at index replaced.
FbxText ReplacePathListEntry(const char* list, int index, const char* replacement);

// ---- Scene information and thumbnails ----

// FBX 7: ReadSceneInfo (declared with the FBX 7 reader) reads from the reader's container; this one from the given
// container (the header pass, before the reader holds it).
FbxDocumentInfo* ReadSceneInfo(FbxFileReader7Private& reader, FbxFieldFile& file);
// The body reads from inside a "SceneInfo" block; null
// unless the type is "UserData" (any case).
FbxDocumentInfo* ReadSceneInfoBody7(FbxFileReader7Private& reader, const char* type);
FbxThumbnail* ReadSceneThumbnail7(FbxFileReader7Private& reader);
// The "Thumbnail" object record of the FBX 7 objects pass; true when the image counts as present.
bool ReadThumbnailObject7(FbxFileReader7Private& reader, FbxThumbnail& thumbnail);
// The current field's next value as raw bytes into the buffer, the rest zeroed; nothing for count <= 0.
void ReadThumbnailBytes7(FbxFieldFile& file, int32_t count, uint8_t* buffer);

// FBX 6 and 5 ("ImageData" as one int per byte).
FbxDocumentInfo* ReadSceneInfo6(FbxReaderContext6& reader);
FbxDocumentInfo* ReadSceneInfoBody6(FbxReaderContext6& reader, const char* type);
FbxThumbnail* ReadSceneThumbnail6(FbxReaderContext6& reader);
// The FBX 6 "Thumbnail" object record: the property reading's result when the image counts as present, else false.
bool ReadThumbnailRecord6(FbxReaderContext6& reader, FbxThumbnail& thumbnail);
FbxDocumentInfo* ReadSceneInfo5(FbxReaderContext6& reader);
FbxDocumentInfo* ReadSceneInfoBody5(FbxReaderContext6& reader, const char* type);
FbxThumbnail* ReadSceneThumbnail5(FbxReaderContext6& reader);
// The summary writers of the FBX 6 and 5 readers (the same record in both): "SceneInfo" with its thumbnail.
void WriteSceneInfo(FbxFieldFile& file, FbxDocumentInfo* info);
void WriteThumbnail(FbxFieldFile& file, FbxThumbnail* thumbnail);

// ---- Small records ----

// The content readers of FbxReaderObjects.h: ReadSmallRecord7/6 (selection nodes and sets, collections, documents),
// ReadThumbnail7/6, ReadSceneInfoRecord6, ReadSubDiv6.

} // namespace Tessarine::fbx
