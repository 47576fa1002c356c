#pragma once
// Sensor recordings as document resources: recorded depth-camera streams and
// skeleton recordings (".kinect", ".kskel"), recorded Perception Neuron
// streams (".pnmocap") and facial data recordings (".frecord").
//
// A Kinect or mocap stream that does not load stays in the document
// unloaded, with a warning; a facial recording that does not load leaves no
// resource. A depth stream marked "Resource Offline" is read from the disk
// where it lies, never from the project archive; skeleton recordings go
// with the project.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <memory>
#include <string>

namespace Tessarine::Core {
class FacialRecordingData;
class MocapStreamRecording;
}
namespace Tessarine::Fwd {
class KinectSkeletonRecording;
class KinectStream;
}

namespace Tessarine::FwdFX {

class FwdKinectStreamResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kKinectSourceClassId;

    explicit FwdKinectStreamResource(FXBase::ResourceImporter* importer);
    ~FwdKinectStreamResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Kinect Stream "; }
    // "N Frames" for a depth stream; "" otherwise.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kKinectSourceClassId; }
    // Sets "Attributes" / "Kinect Stream" to this resource's id.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 0; }
    // True while a depth stream is open (not for a skeleton recording).
    bool IsLoaded() const override;

    // ".kskel" (any case) loads a skeleton recording, anything else opens a
    // depth stream, from the disk only when offline.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetSkeletonPath() const { return m_skeletonPath; }
    Fwd::KinectStream* GetStream() const { return m_stream.get(); }
    Fwd::KinectSkeletonRecording* GetSkeletonRecording() const { return m_skeleton.get(); }

private:
    std::string m_path;
    std::string m_skeletonPath;
    std::unique_ptr<Fwd::KinectStream> m_stream;
    std::unique_ptr<Fwd::KinectSkeletonRecording> m_skeleton;
};

class FwdPNMocapStreamResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kMocapStreamClassId;

    explicit FwdPNMocapStreamResource(FXBase::ResourceImporter* importer);
    ~FwdPNMocapStreamResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Perception Neuron Mocap Stream "; }
    // "N Frames, S.s Seconds"; "" without a recording.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kMocapStreamClassId; }
    // Sets "Attributes" / "Mocap Stream" to this resource's id.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 0; }
    bool IsLoaded() const override { return m_recording != nullptr; }

    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    Core::MocapStreamRecording* GetRecording() const { return m_recording.get(); }

private:
    std::string m_path;
    std::unique_ptr<Core::MocapStreamRecording> m_recording;
};

class FwdFacialDataRecordingResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit FwdFacialDataRecordingResource(FXBase::ResourceImporter* importer);
    ~FwdFacialDataRecordingResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Facial Data Recording"; }
    int32_t GetCategory() const override { return 6; }
    bool IsLoaded() const override { return m_recording != nullptr; }

    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    Core::FacialRecordingData* GetRecording() const { return m_recording.get(); }

private:
    std::string m_path;
    std::unique_ptr<Core::FacialRecordingData> m_recording;
};

// The "Kinect Stream" importer: "Filename", "Resource Offline" (default 1;
// the dialog clears it for a skeleton recording).
class LoadKinectStream : public FileResourceImporter {
public:
    LoadKinectStream();

    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    // Nothing while offline; else the loaded resource's skeleton path and
    // path, each when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

// The "Perception Neuron Mocap Stream" importer.
class LoadPNMocapStream : public FileResourceImporter {
public:
    LoadPNMocapStream();

    // The loaded resource's path, when there is one.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

// The "Facial Data Recording" importer.
class LoadFacialDataRecording : public FileResourceImporter {
public:
    LoadFacialDataRecording();

    // Starts in the folder the document remembers for the importer.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
