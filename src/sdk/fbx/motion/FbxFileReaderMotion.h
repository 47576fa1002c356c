#pragma once
// The readers and writers of the skeletal motion formats: Acclaim ASF (skeleton) and AMC (motion), Biovision BVH
// and Motion Analysis HTR. The classes are thin: they open the format's text file, run the option pass, check the
// document, place the built skeleton under a reference node, register the take and report errors; the parsing,
// building and printing belong to the format files (FbxAsfFile, FbxAmcFile, FbxBvhFile, FbxHtrFile), reached
// through the format operations declared at the end of this header.
//
// An ASF import hands its skeleton description to the import motion state of the IO settings; a later AMC import
// takes it from there (the export side likewise from the ASF writer to the AMC writer). The AMC option pass keeps
// the held description: it stays alive until the AMC step has used it, and the state releases it when another
// skeleton replaces it or the settings go away.

#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <cstddef>
#include <memory>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAsfSkeleton;
class FbxDocument;
class FbxIOSettings;
class FbxManager;
class FbxMotionTextFile;
class FbxNode;
class FbxScene;

// ---- Reader base: the common open, close and check flow ----
class FbxFileReaderMotion : public FbxFileReader {
public:
    FbxFileReaderMotion(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReaderMotion() override;

    bool OpenFileName(const char* fileName) override { return OpenFile(fileName); }
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool AcceptsStreams() const override { return true; }
    bool CloseFile() override;
    bool HasOpenFile() const override { return mFile != nullptr; }
    bool GetReadOptions(bool parse) override;
    bool Read(FbxObject* document) override;

    // Opens the file at the path ("File not opened" on failure).
    bool OpenFile(const char* path);
    // Opens a copy of the bytes; the file name (for the take name and messages) defaults to "memory" plus the
    // format's extension.
    bool OpenMemory(const void* bytes, size_t size, const char* fileName = nullptr);
    bool IsFileOpen() const { return mFile != nullptr; }
    const FbxText& GetFileName() const { return mFileName; }
    FbxMotionTextFile* GetMotionFile() const { return mFile.get(); }

    // The IO settings the reader works with: the importer's, else a private set made on first use.
    FbxIOSettings& Settings();
    // The option pass of the format (needs an open file).
    virtual bool ReadOptions() = 0;
    // The read of the format into a scene, after the common checks.
    virtual bool ReadScene(FbxScene& scene) = 0;

protected:
    // A new, closed text file of the format, given the IO settings.
    virtual FbxMotionTextFile* CreateMotionFile() = 0;
    virtual const char* Extension() const = 0;
    // The document checks: "Invalid document handle", "Document not supported", "File not opened".
    FbxScene* CheckDocument(FbxObject* document);
    // Registers the take [start, start + (count - 1) frames] from MotionStart and MotionFrameCount and makes it
    // the scene's active stack name.
    void RegisterTake(FbxScene& scene, const char* takeName);
    // Fails with code 1 "File is corrupted (or invalid)" when a name occurs twice below the top node; the list of
    // duplicated names is logged as a warning.
    bool CheckDuplicateNames(FbxNode* top);
    // Creates the named node under the scene root and answers it, or answers the scene root when reference is
    // false.
    FbxNode* ReferenceParent(FbxScene& scene, bool reference, const char* name);
    // The file's name without folder and extension.
    FbxText BaseName() const;
    // Fails the read: code and message, then the file's name, the line the read stopped at and what it was doing
    // ("File is corrupted (or invalid) walk.bvh: line 12: the hierarchy cannot be read").
    void Refuse(int32_t code, const char* message, const char* what);

private:
    bool Attach(bool opened);

    std::unique_ptr<FbxMotionTextFile> mFile;
    FbxText mFileName;
    // The name a stream gives, for messages only (mFileName names the take).
    FbxText mStreamName;
    FbxIOSettings* mOwnSettings = nullptr;
};

class FbxFileReaderAsf : public FbxFileReaderMotion {
public:
    using FbxFileReaderMotion::FbxFileReaderMotion;
    bool ReadOptions() override;
    bool ReadScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    const char* Extension() const override { return "asf"; }
};

class FbxFileReaderAmc : public FbxFileReaderMotion {
public:
    using FbxFileReaderMotion::FbxFileReaderMotion;
    bool ReadOptions() override;
    bool ReadScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    const char* Extension() const override { return "amc"; }
};

class FbxFileReaderBvh : public FbxFileReaderMotion {
public:
    using FbxFileReaderMotion::FbxFileReaderMotion;
    bool ReadOptions() override;
    bool ReadScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    const char* Extension() const override { return "bvh"; }
};

class FbxFileReaderHtr : public FbxFileReaderMotion {
public:
    using FbxFileReaderMotion::FbxFileReaderMotion;
    bool ReadOptions() override;
    bool ReadScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    const char* Extension() const override { return "htr"; }
};

// ---- Writer base: the common create, close and check flow ----
class FbxFileWriterMotion : public FbxFileWriter {
public:
    FbxFileWriterMotion(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    // Closes an open file; silent when none is open.
    ~FbxFileWriterMotion() override;

    bool OpenFile(const char* fileName) override { return CreateOutputFile(fileName); }
    bool CloseFile() override;
    bool HasOpenFile() const override { return mFile != nullptr; }
    void ApplyDefaultOptions() override { WriteOptions(); }
    bool WriteDocument(FbxObject* document) override;
    bool PrepareScene(FbxObject*) override { return false; }
    bool RestoreScene(FbxObject*) override { return false; }
    // The scene root must have exactly one child; from it, descending while a node has exactly one child, the
    // first node whose user flag is set; null otherwise.
    FbxObject* FindSkeletonRoot(FbxObject* scene) override;
    // Every node of the subtree whose name holds a space, a tab or a line feed, after "\n    "; false when any.
    bool CheckNodeNames(FbxObject* root, FbxText& out) override;

    // "Cannot open file \"<path>\" for writing" on failure.
    bool CreateOutputFile(const char* path);
    bool IsFileOpen() const { return mFile != nullptr; }
    FbxMotionTextFile* GetMotionFile() const { return mFile.get(); }
    const FbxText& GetFileName() const { return mFileName; }

    // Resets the export motion state, then writes the format's option defaults.
    virtual void WriteOptions();
    // The write of the format, after the common checks; the scene is the caller's and must not be changed: a
    // writer that transforms it works on a copy.
    virtual bool WriteScene(FbxScene& scene) = 0;

    // The IO settings the writer works with: the exporter's, else a private set made on first use.
    FbxIOSettings& Settings();

protected:
    virtual FbxMotionTextFile* CreateMotionFile() = 0;
    FbxScene* CheckDocument(FbxObject* document);

private:
    // Closes the file: put in place when a document was written completely, else dropped.
    bool FinishFile();

    std::unique_ptr<FbxMotionTextFile> mFile;
    FbxText mFileName;
    // A document was written completely since the file was opened.
    bool mWritten = false;
    FbxIOSettings* mOwnSettings = nullptr;
};

class FbxFileWriterAsf : public FbxFileWriterMotion {
public:
    using FbxFileWriterMotion::FbxFileWriterMotion;
    void WriteOptions() override;
    bool WriteScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    // --- asf ---
    // --- end asf ---
};

class FbxFileWriterAmc : public FbxFileWriterMotion {
public:
    using FbxFileWriterMotion::FbxFileWriterMotion;
    void WriteOptions() override;
    bool WriteScene(FbxScene& scene) override;

protected:
    FbxMotionTextFile* CreateMotionFile() override;
    // --- asf ---
    // --- end asf ---
};

class FbxFileWriterBvh : public FbxFileWriterMotion {
public:
    using FbxFileWriterMotion::FbxFileWriterMotion;
    void WriteOptions() override;
    bool WriteScene(FbxScene& scene) override;

    // --- bvhhtr ---
    // The skeleton root being written (set during the write) and whether it is written from its global position.
    FbxNode* mSkeletonRoot = nullptr;
    bool mRootFromGlobalPosition = false;
    // --- end bvhhtr ---

protected:
    FbxMotionTextFile* CreateMotionFile() override;
};

class FbxFileWriterHtr : public FbxFileWriterMotion {
public:
    using FbxFileWriterMotion::FbxFileWriterMotion;
    void WriteOptions() override;
    bool WriteScene(FbxScene& scene) override;

    // --- bvhhtr ---
    FbxNode* mSkeletonRoot = nullptr;
    double mScaleFactor = 0.1;
    // --- end bvhhtr ---

protected:
    FbxMotionTextFile* CreateMotionFile() override;
};

// ---- Format operations the reader and writer classes call ----
// Each is defined with its format file. The text file handed in is one the matching Create... made.

// --- asf ---
FbxMotionTextFile* CreateAsfFile(FbxIOSettings* settings);
FbxMotionTextFile* CreateAmcFile(FbxIOSettings* settings);
FbxAsfSkeleton* CreateAsfSkeleton();
// Also the release operation the motion state calls for an owned description.
void DestroyAsfSkeleton(FbxAsfSkeleton* skeleton);
// The skeleton's name (empty when the file gave none).
const char* AsfSkeletonName(const FbxAsfSkeleton& skeleton);
bool ReadAsfSkeleton(FbxMotionTextFile& asfFile, FbxAsfSkeleton& skeleton, bool collapseDummies, bool baseTInOffset,
                     bool baseRInPrerotation);
// The top node of the built skeleton (not yet attached), or null.
FbxNode* BuildAsfNodes(FbxAsfSkeleton& skeleton, FbxScene& scene, const char* stackName, bool limits,
                       bool baseTInOffset, bool baseRInPrerotation);
// The AMC option pass: sets MotionStart, MotionFrameCount and the import frame rate.
bool ReadAmcHeader(FbxMotionTextFile& amcFile);
bool ReadAmcMotion(FbxMotionTextFile& amcFile, FbxScene& scene, FbxAsfSkeleton& skeleton, bool baseTInOffset,
                   bool baseRInPrerotation);
// Animates the skeleton below the parent (reusing nodes of the bones' names) under the stack name.
void MergeAsfNodes(FbxAsfSkeleton& skeleton, FbxScene& scene, FbxNode& parent, const char* stackName, bool limits,
                   bool baseTInOffset, bool baseRInPrerotation);
bool WriteAsfScene(FbxFileWriterAsf& writer, FbxMotionTextFile& asfFile, FbxScene& scene);
bool WriteAmcScene(FbxFileWriterAmc& writer, FbxMotionTextFile& amcFile, FbxScene& scene);
// --- end asf ---

// --- bvhhtr ---
FbxMotionTextFile* CreateBvhFile(FbxIOSettings* settings);
FbxMotionTextFile* CreateHtrFile(FbxIOSettings* settings);
// The option pass: MotionFrameCount, the import frame rate, MotionCreateReferenceNode forced true.
bool ReadBvhHeader(FbxMotionTextFile& bvhFile);
bool ReadBvhHierarchy(FbxMotionTextFile& bvhFile);
bool BuildBvhNodes(FbxMotionTextFile& bvhFile, FbxManager& manager, FbxScene& scene, FbxNode& parent,
                   const char* takeName);
bool ReadBvhMotion(FbxMotionTextFile& bvhFile);
bool ReadHtrHeader(FbxMotionTextFile& htrFile);
bool ParseHtr(FbxMotionTextFile& htrFile);
bool BuildHtrSkeleton(FbxMotionTextFile& htrFile, FbxManager& manager, FbxScene& scene, FbxNode& parent,
                      const char* takeName);
bool ReadHtrMotion(FbxMotionTextFile& htrFile, FbxNode& parent);
bool CreateHtrRestPose(FbxMotionTextFile& htrFile, FbxManager& manager, FbxScene& scene, const char* name);
bool WriteBvhScene(FbxFileWriterBvh& writer, FbxMotionTextFile& bvhFile, FbxScene& scene);
bool WriteHtrScene(FbxFileWriterHtr& writer, FbxMotionTextFile& htrFile, FbxScene& scene);
// --- end bvhhtr ---

// The key every motion reader makes per frame and channel: what KeyAdd at the time then KeySet with the value, the
// interpolation, automatic tangents and the weights make, without evaluating the curve first. -1 without a kernel.
int32_t AddMotionKey(FbxAnimCurve* curve, FbxTickTime time, float value, int32_t* last = nullptr,
                     uint32_t interpolation = kFbxKeyInterpolationCubic, float weight = 0.3333333f);

} // namespace Tessarine::fbx
