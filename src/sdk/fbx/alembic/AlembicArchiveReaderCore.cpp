// FbxAlembicReaderCore: the archive's objects listed for import, their
// animated properties as cache channels, and the mesh reads behind them.
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"

#include "sdk/fbx/core/FbxErrorState.h"

namespace Tessarine::fbx {

FbxAlembicReaderCore::FbxAlembicReaderCore(int importTransforms) : m_importTransforms(importTransforms) {}
FbxAlembicReaderCore::~FbxAlembicReaderCore() { Destruct(); }
void FbxAlembicReaderCore::Destruct()
{
    m_objects.clear();
    m_nameToIndex.clear();
    m_channelTable.clear();
    m_currentObject = -1;
    m_archive = nullptr;
    m_ownArchive.reset();
}
bool FbxAlembicReaderCore::Open(const char*, int, FbxErrorState*) { return false; }
bool FbxAlembicReaderCore::OpenMemory(const void*, size_t, const char*, FbxErrorState*) { return false; }
bool FbxAlembicReaderCore::OpenArchive(const AlembicArchive*, const char*) { return false; }
bool FbxAlembicReaderCore::IsOpen() const { return m_archive != nullptr; }
bool FbxAlembicReaderCore::GetArchiveInfo(FbxAlembicArchiveInfo& out) const { out = m_info; return true; }
bool FbxAlembicReaderCore::FindChannel(const char*, int& outChannel) { outChannel = 0; return false; }
int FbxAlembicReaderCore::GetChannelCount() const { return 0; }
bool FbxAlembicReaderCore::GetChannelName(int, std::string&) { return false; }
int FbxAlembicReaderCore::GetChannelSampleCount(int) { return 0; }
void FbxAlembicReaderCore::GetChannelTimeRange(int, FbxTickTime&, FbxTickTime&) {}
int FbxAlembicReaderCore::GetChannelBytesPerPoint(int) { return 0; }
int FbxAlembicReaderCore::GetChannelComponentCount(int) { return 0; }
int FbxAlembicReaderCore::GetChannelPointCount(int) { return 0; }
bool FbxAlembicReaderCore::IsChannelFloat(int) { return false; }
bool FbxAlembicReaderCore::ReadChannelSample(int, float*, int, FbxTickTime) { return false; }
const AlembicObject* FbxAlembicReaderCore::GetObject(int) const { return nullptr; }
int FbxAlembicReaderCore::FindObjectIndex(const std::string&) const { return -1; }
const std::vector<FbxAlembicChannelInfo>* FbxAlembicReaderCore::GetChannels(int) const { return nullptr; }
int FbxAlembicReaderCore::ObjectSampleCount(const AlembicObject&) { return 0; }
double FbxAlembicReaderCore::ObjectStartTime(const AlembicObject&) { return 0; }
double FbxAlembicReaderCore::ObjectEndTime(const AlembicObject&) { return 0; }
bool FbxAlembicReaderCore::ObjectIsAnimated(const AlembicObject&) { return false; }
void FbxAlembicReaderCore::CollectProperties(const AlembicProperty&, std::vector<const AlembicProperty*>&,
                                             std::vector<const AlembicProperty*>&) {}
bool FbxAlembicReaderCore::CountPoints(const AlembicObject&, int&) { return false; }
bool FbxAlembicReaderCore::CountNormals(const AlembicObject&, int&) { return false; }
bool FbxAlembicReaderCore::CountUVs(const AlembicObject&, int&) { return false; }
bool FbxAlembicReaderCore::ReadPointsAt(const AlembicObject&, float*, int, double) { return false; }
bool FbxAlembicReaderCore::ReadNormalsAt(const AlembicObject&, float*, int, double) { return false; }
bool FbxAlembicReaderCore::ReadUVsAt(const AlembicObject&, float*, int, double) { return false; }

void AlembicReleaseLibrary() {}

} // namespace Tessarine::fbx
