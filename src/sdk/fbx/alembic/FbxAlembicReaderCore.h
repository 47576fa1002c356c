#pragma once
// FbxAlembicReaderCore: one open Alembic archive, seen as a point cache
// (channels are the animated properties of its meshes, transforms, curves,
// subdivision surfaces, NURBS patches and materials, named
// "/full/object/name[property]") and as the source of the scene import.
// Every operation answers false or 0 for a malformed archive or a channel
// that does not resolve.

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/core/FbxTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxCache;
class FbxErrorState;
class FbxScene;

struct FbxAlembicArchiveInfo {
    std::string application;    // "_ai_Application"
    std::string alembicVersion; // "_ai_AlembicVersion"
    int32_t apiVersion = 0;     // the writer's library version
    std::string dateWritten;    // "_ai_DateWritten"
    std::string description;    // "_ai_Description"
};

// One channel of an object: a scalar or array property that is animated
// (not constant, at least 2 samples).
struct FbxAlembicChannelInfo {
    enum Kind : int32_t { Positions = 0, Normals = 1, UVs = 2, None = 5 };
    int32_t propertyIndex = 0; // in the object's scalar or array list
    bool isArray = false;
    std::string name;
    int32_t bytesPerPoint = 0; // value size x extent
    int32_t components = 0;    // extent
    int32_t pointCount = 0;
    bool isFloat = false;
    int32_t kind = None;

    // What an array property of this name holds: "P" positions, "N"
    // normals, "uv" (the name writers give the UV parameter, which the UV
    // reads look up) or "U" UVs; anything else None. The values double as
    // the vertex-cache deformer's channel types.
    static int32_t KindOf(const std::string& propertyName);
};

class FbxAlembicReaderCore {
public:
    // importTransforms: transform objects are listed (and become nodes);
    // meshes stay in local space.
    explicit FbxAlembicReaderCore(int importTransforms = 1);
    ~FbxAlembicReaderCore();
    FbxAlembicReaderCore(const FbxAlembicReaderCore&) = delete;
    FbxAlembicReaderCore& operator=(const FbxAlembicReaderCore&) = delete;

    // Opens an archive and lists its objects and channels. Opening the same
    // path again answers true at once; another path clears everything
    // first. False for a null or empty name and any archive that is not a
    // sound Ogawa archive (HDF5 ones are refused with a message in status).
    bool Open(const char* fileName, int factoryOption = 1, FbxErrorState* status = nullptr);
    // The same from bytes (tests, memory streams); `name` is kept as the
    // file name. With `borrowed` the bytes are read where they lie and must
    // outlive the core's archive.
    bool OpenMemory(const void* data, size_t size, const char* name, FbxErrorState* status = nullptr,
                    bool borrowed = false);
    // Lists an archive built in memory (not owned; it must outlive the core).
    bool OpenArchive(const AlembicArchive* archive, const char* name);
    void Destruct();
    bool IsOpen() const;
    bool GetArchiveInfo(FbxAlembicArchiveInfo& out) const;
    const std::string& GetFileName() const { return m_fileName; }

    // Channels.
    bool FindChannel(const char* channelName, int& outChannel);
    int GetChannelCount() const;
    bool GetChannelName(int channel, std::string& out);
    int GetChannelSampleCount(int channel);
    // The channel's object time range in ticks (nothing written when the
    // channel does not resolve).
    void GetChannelTimeRange(int channel, FbxTickTime& start, FbxTickTime& end);
    int GetChannelBytesPerPoint(int channel);
    int GetChannelComponentCount(int channel);
    int GetChannelPointCount(int channel);
    bool IsChannelFloat(int channel);
    // Positions, normals or UVs of the channel's object at a time (ticks)
    // into `buffer` (pointCount points of 3, 3 or 2 floats).
    bool ReadChannelSample(int channel, float* buffer, int pointCount, FbxTickTime time);

    // The scene import walk (defined with the scene import).
    bool ReadScene(FbxScene* scene);

    // What the scene import works from.
    const AlembicArchive* GetArchive() const { return m_archive; }
    int GetImportTransforms() const { return m_importTransforms; }
    int GetObjectCount() const { return int(m_objects.size()); }
    const AlembicObject* GetObject(int index) const;
    // -1 when not listed.
    int FindObjectIndex(const std::string& fullName) const;
    const std::vector<FbxAlembicChannelInfo>* GetChannels(int objectIndex) const;
    int GetCurrentObject() const { return m_currentObject; }
    FbxCache* GetCacheObject() const { return m_cacheObject; }
    void SetCacheObject(FbxCache* cache) { m_cacheObject = cache; }
    bool IsCacheIdle() const { return m_cacheIdle; }
    void SetCacheIdle(bool idle) { m_cacheIdle = idle; }

    // Object time ranges and counts (the sampler rules: a static object
    // takes them from its chain of transform parents).
    static int ObjectSampleCount(const AlembicObject& object);
    static double ObjectStartTime(const AlembicObject& object);
    static double ObjectEndTime(const AlembicObject& object);
    static bool ObjectIsAnimated(const AlembicObject& object);
    // Depth-first scalar and array properties of an object, compounds
    // entered in place.
    static void CollectProperties(const AlembicProperty& compound, std::vector<const AlembicProperty*>& scalars,
                                  std::vector<const AlembicProperty*>& arrays);

    // Mesh reading (positions, expanded normals of vertex, varying or
    // face-varying scope, UV values) nearest a time in seconds.
    static bool CountPoints(const AlembicObject& object, int& count);
    static bool CountNormals(const AlembicObject& object, int& count);
    static bool CountUVs(const AlembicObject& object, int& count);
    static bool ReadPointsAt(const AlembicObject& object, float* buffer, int count, double seconds);
    static bool ReadNormalsAt(const AlembicObject& object, float* buffer, int count, double seconds);
    static bool ReadUVsAt(const AlembicObject& object, float* buffer, int count, double seconds);

private:
    struct ObjectEntry {
        const AlembicObject* object = nullptr;
        std::vector<const AlembicProperty*> scalars;
        std::vector<const AlembicProperty*> arrays;
        std::vector<FbxAlembicChannelInfo> channels;
    };

    void ListObjects();
    void CollectObject(const AlembicObject& object);
    void BuildChannels(ObjectEntry& entry);
    // Channel index in the current object, or -1.
    int Resolve(int channel);
    const FbxAlembicChannelInfo* ResolveInfo(int channel);
    const AlembicProperty* ChannelProperty(const ObjectEntry& entry, const FbxAlembicChannelInfo& info) const;
    bool FinishOpen(const char* name);

    int m_importTransforms;
    std::unique_ptr<AlembicArchive> m_ownArchive;
    const AlembicArchive* m_archive = nullptr;
    std::string m_fileName;
    int m_currentObject = -1;
    FbxAlembicArchiveInfo m_info;
    FbxCache* m_cacheObject = nullptr;
    bool m_cacheIdle = true;
    std::vector<ObjectEntry> m_objects;
    std::map<std::string, int> m_nameToIndex;
    std::vector<std::pair<int, int>> m_channelTable;
};

// Nothing to release: the archives need no library-wide state.
void AlembicReleaseLibrary();

} // namespace Tessarine::fbx
