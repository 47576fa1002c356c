#pragma once
// The optical-marker writers: one generic writer samples the global positions of a scene's marker nodes frame by
// frame and hands them to a marker motion file (AOA and MCD, TRC, C3D). The formats differ in their description,
// file object and option defaults.
//
// The export works on a copy of the caller's scene (pivots are baked into the copy's animation); the file is
// written to a temporary file beside the destination and renamed over it at the end; write errors are reported.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileWriter.h"
#include "sdk/fbx/motion/FbxMarkerMotionFile.h"

#include <memory>
#include <vector>

namespace Tessarine::fbx {

class FbxNode;
class FbxScene;

class FbxFileWriterOptical : public FbxFileWriter {
public:
    FbxFileWriterOptical(FbxManager& manager, int writerId, FbxErrorState* status, const char* description);
    // Drops an open file object without touching the status: nothing is reported from a destructor.
    ~FbxFileWriterOptical() override;

    // ---- The writer interface ----
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override { return mFile != nullptr; }
    void ApplyDefaultOptions() override { SetDefaultOptions(); }
    bool WriteDocument(FbxObject* document) override;
    // Nothing to prepare or restore: the export samples its own copy of the scene.
    bool PrepareScene(FbxObject*) override { return true; }
    bool RestoreScene(FbxObject*) override { return true; }
    // The root of the scene's single chain: the first node with the user flag set along the chain of only
    // children that starts at the root's only child; null otherwise.
    FbxObject* FindSkeletonRoot(FbxObject* scene) override;

    // ---- What each format gives ----
    virtual std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() = 0;
    virtual const char* WriteMode() const { return "w"; }
    // Creates the file object and opens the path with WriteMode; null when opening fails.
    virtual std::unique_ptr<FbxMarkerMotionFile> OpenStream(const char* path);
    // The format's export option defaults.
    virtual bool SetDefaultOptions() = 0;
    // Called first by WriteDocument with the caller's scene; false stops the write (the check reports).
    virtual bool PreprocessScene(FbxObject* scene);
    virtual bool PostprocessScene(FbxObject* scene);

    const FbxText& GetDescription() const { return mDescription; }
    FbxMarkerMotionFile* GetMarkerFile() const { return mFile.get(); }

private:
    // The node the marker search starts from, and the marker nodes below it (user flag set, not an optical
    // reference holder).
    FbxNode* SearchRoot(FbxScene* scene);
    static std::vector<FbxNode*> CollectMarkers(FbxNode* searchRoot);
    bool WriteScene(FbxScene* scene, FbxNode* searchRoot, const std::vector<FbxNode*>& markers);

    std::unique_ptr<FbxMarkerMotionFile> mFile;
    FbxText mDescription;
};
using FbxMarkerMotionWriter = FbxFileWriterOptical;

class FbxFileWriterMcdAoa : public FbxFileWriterOptical {
public:
    FbxFileWriterMcdAoa(FbxManager& manager, int writerId, FbxErrorState* status, bool mcd);
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    // Sets nothing; answers MotionFromGlobalPosition.
    bool SetDefaultOptions() override;
};

class FbxFileWriterTrc : public FbxFileWriterOptical {
public:
    FbxFileWriterTrc(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    bool SetDefaultOptions() override;
};

} // namespace Tessarine::fbx
