#pragma once
// The writer interface: what the exporter asks of a file-format writer, in the order of its virtual operations.
// The format registry creates writers through a format's creation callback; the exporter owns the writer it got,
// hands it the export options and the version text it chose, opens the file or stream through it, lets it write a
// document and closes it. A writer reports failures in the status record it was given (the exporter's).

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxManager;
class FbxObject;
class FbxStream;
class FbxIOSettings;
class FbxProgressTracker;
class FbxFieldFile;
class FbxPlugin;

class FbxFileWriter {
public:
    // The writer id is the format index the registry created the writer for. Failures are reported in the given
    // status record (the caller's, which must outlive the writer), or in the writer's own when none is given.
    FbxFileWriter(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    FbxFileWriter(const FbxFileWriter&) = delete;
    FbxFileWriter& operator=(const FbxFileWriter&) = delete;

    // ---- The exporter's calls, in slot order ----
    virtual ~FbxFileWriter();
    // Writes to a caller's stream; false unless the writer writes streams.
    virtual bool OpenStream(FbxStream* stream, void* streamData);
    // What every writer gives: create the file, close it, whether one is open, put its defaults into the options,
    // write a document, and prepare a scene for the write and restore it afterwards.
    virtual bool OpenFile(const char* fileName) = 0;
    virtual bool CloseFile() = 0;
    virtual bool HasOpenFile() const = 0;
    virtual void ApplyDefaultOptions() = 0;
    virtual bool WriteDocument(FbxObject* document) = 0;
    virtual bool PrepareScene(FbxObject* scene) = 0;
    virtual bool RestoreScene(FbxObject* scene) = 0;
    // Writes an object's property block (the plug-in parameter objects among others); the base writes nothing and
    // answers true.
    virtual bool WriteObjectProperties(FbxObject* object);
    // The node that roots the scene's single skeleton chain; the base finds none (null): the motion writers,
    // which know the scene's nodes, give their own.
    virtual FbxObject* FindSkeletonRoot(FbxObject* scene);
    // Appends, for each node below the root whose name holds a space, a tab or a line feed, a line feed, four
    // spaces and the name; false when any was found. The base finds none (true, the text unchanged).
    virtual bool CheckNodeNames(FbxObject* root, FbxText& out);
    virtual FbxIOSettings* OptionsObject() const;
    virtual void SetOptionsObject(FbxIOSettings* settings);
    // Ignored by the base.
    virtual void SetProgressTracker(FbxProgressTracker* tracker);
    virtual bool AcceptsStreams() const;

    // ---- Helpers of the writers ----
    // The name check behind CheckNodeNames over the names a writer collected: appends each name holding a space, a
    // tab or a line feed after "\n    "; false when any was found.
    static bool AppendNamesWithBlanks(const char* const* names, int count, FbxText& out);
    // Calls the write-begin (write-end) hook of every plug-in the manager holds with the scene.
    void NotifyPluginsBegin(FbxObject* scene);
    void NotifyPluginsEnd(FbxObject* scene);
    // For every plug-in the manager holds: a temporary object named after the plug-in with " Parameters" is filled
    // by the plug-in, written as its "PluginParameters" record (WritePluginParameterRecord) and destroyed. Nothing
    // without a container. The number of records written.
    int WritePluginParameters(FbxFieldFile* container, bool flag);
    // One plug-in's record: "PluginParameters" with the object name "PluginParameters::" + the plug-in's name
    // (preceded, with withId, by the parameter object's 64-bit id) and the plug-in's version, and a block holding
    // the object's properties (WriteObjectProperties).
    void WritePluginParameterRecord(FbxFieldFile& container, const FbxPlugin& plugin, FbxObject* parameters,
                                    bool withId);

    // The file-version text the exporter chose (a version identifier of the format), empty by default.
    const FbxText& FileVersion() const { return mFileVersion; }
    void SetFileVersion(const char* version) { mFileVersion = version ? version : ""; }
    double ResamplingRate() const { return mResamplingRate; }
    void SetResamplingRate(double rate) { mResamplingRate = rate; }

    FbxErrorState& GetStatus() { return *mStatus; }
    const FbxErrorState& GetStatus() const { return *mStatus; }
    FbxManager& GetManager() const { return *mManager; }
    int GetWriterId() const { return mWriterId; }

private:
    FbxErrorState mOwnStatus;
    FbxErrorState* mStatus;
    FbxManager* mManager;
    FbxText mFileVersion;
    double mResamplingRate = 0.0;
    int32_t mWriterId;
    FbxIOSettings* mOptions = nullptr;
};

} // namespace Tessarine::fbx
