#pragma once
// The Vicon C3D reader and writer: the generic optical-marker reader and writer over a C3D marker file. The
// reader adds the file's time code to the start; the writer refuses frame numbers a C3D header cannot hold.
#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "sdk/fbx/motion/FbxFileWriterOptical.h"

namespace Tessarine::fbx {

class FbxFileReaderC3d : public FbxFileReaderOptical {
public:
    FbxFileReaderC3d(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    // A C3D file object handed the reader's IO settings.
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    const char* ReadMode() const override { return "rb"; }
    // MotionAsOpticalSegments, MotionSetOccludedToLastValidPos and MotionActorPrefix on, then the time code.
    void SetDefaultOptions() override;
};

class FbxFileWriterC3d : public FbxFileWriterOptical {
public:
    FbxFileWriterC3d(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    std::unique_ptr<FbxMarkerMotionFile> NewMarkerFile() override;
    const char* WriteMode() const override { return "wb"; }
    // MotionGapsAsValidData off, MotionC3DRealFormat on, MotionFromGlobalPosition off.
    bool SetDefaultOptions() override;
    // The first and last frame numbers of the export must lie in 0 to 65535, and there must be a frame.
    bool PreprocessScene(FbxObject* scene) override;
    // As the marker writer, with the C3D file's own reason when it refused to write (a coordinate the integer form
    // cannot hold).
    bool WriteDocument(FbxObject* document) override;
};

} // namespace Tessarine::fbx
