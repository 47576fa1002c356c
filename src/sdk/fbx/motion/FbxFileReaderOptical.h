#pragma once
// The optical-marker readers: one generic reader turns any marker motion file (AOA and MCD, TRC, C3D) into an FBX
// scene: one node per marker with an optical FbxMarker attribute, all under one parent node named after the
// format ("TRC:optical"), animated by translation curves and an occlusion curve in an animation stack named after
// the file. The formats differ only in their description, short name, file object and option defaults.
//
// Every reader opens a path or bytes in memory. Names and frames grow as they are read: a header's counts never
// size memory before the data is there.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/motion/FbxMarkerMotionFile.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

class FbxNode;
class FbxScene;

class FbxFileReaderOptical : public FbxFileReader {
public:
    FbxFileReaderOptical(FbxManager& manager, int readerId, FbxErrorState* status, const char* description,
                         const char* shortName);
    ~FbxFileReaderOptical() override;

    // ---- The reader interface ----
    bool OpenFileName(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override { return mFile != nullptr; }
    // Reads the header and copies its start, frame count and rate into the import motion options, then sets the
    // format's option defaults.
    bool GetReadOptions(bool parse) override;
    // Runs GetReadOptions first when it has not run for the open file.
    bool Read(FbxObject* document) override;
    // Reads the whole stream into memory and opens that.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool AcceptsStreams() const override { return true; }

    // Opens bytes in memory; the bytes stay the caller's and must outlive the reader's use of them. "memory" stands
    // for the file name (the take is named after it).
    bool OpenMemory(const void* data, size_t size, const char* name = "memory");

    // ---- What each format gives ----
    // A new, unopened file object of the format.
    virtual std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() = 0;
    // The open mode for reading: "r" for the text formats.
    virtual const char* ReadMode() const { return "r"; }
    // Creates the file object and opens the path with ReadMode; null when opening fails.
    virtual std::unique_ptr<FbxMarkerMotionFile> OpenStream(const char* path);
    // The format's import option defaults, called by GetReadOptions after the header's values are in.
    virtual void SetDefaultOptions() = 0;

    const FbxText& GetDescription() const { return mDescription; }
    const FbxText& GetShortName() const { return mShortName; }
    const FbxText& GetPath() const { return mPath; }
    FbxMarkerMotionFile* GetMarkerFile() const { return mFile.get(); }

private:
    bool ReadInto(FbxScene* scene);
    // Code 1 "File is corrupted (or invalid)", then the file's name, where the read stopped and what it was doing.
    void Refuse(const char* what);

    std::unique_ptr<FbxMarkerMotionFile> mFile;
    FbxText mPath;
    // The name a stream gives, for messages only (mPath names the take).
    FbxText mStreamName;
    FbxText mDescription;
    FbxText mShortName;
    std::vector<unsigned char> mStreamBytes;
    // Whether GetReadOptions has run for the open file.
    bool mOptionsRead = false;
};
using FbxMarkerMotionReader = FbxFileReaderOptical;

// Superfluo MCD (flag true) and Adaptive Optics AOA (flag false): one grammar.
class FbxFileReaderMcdAoa : public FbxFileReaderOptical {
public:
    FbxFileReaderMcdAoa(FbxManager& manager, int readerId, FbxErrorState* status, bool mcd);
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    void SetDefaultOptions() override;
};

class FbxFileReaderTrc : public FbxFileReaderOptical {
public:
    FbxFileReaderTrc(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    // MotionAsOpticalSegments and MotionSetOccludedToLastValidPos on, then the start from the ".tc" file.
    void SetDefaultOptions() override;

    // The two process-wide switches of the ".tc" time-code file beside a TRC file: the lookup (on) and the load
    // confirmation (off); the time code is only read when both are on.
    static void SetTimeCodeLookup(bool on);
    static bool GetTimeCodeLookup();
    static void SetTimeCodeLoadConfirmed(bool on);
    static bool GetTimeCodeLoadConfirmed();
    // Parses the three lines of a time-code file (time code, standard, frame rate). False for an invalid file.
    static bool ParseTimeCode(const char* text, size_t size, FbxTickTime& out);
};

} // namespace Tessarine::fbx
