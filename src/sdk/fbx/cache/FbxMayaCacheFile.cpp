// Temporary stand-in until the Maya cache library is merged: every operation answers false (or 0).
#include "sdk/fbx/cache/FbxMayaCacheFile.h"

namespace Tessarine::fbx {

FbxMayaCacheFile::FbxMayaCacheFile() = default;
FbxMayaCacheFile::~FbxMayaCacheFile() = default;

bool FbxMayaCacheFile::Open(const char*, const char*) { return false; }
bool FbxMayaCacheFile::Create(const char*, const char*, int, const char*, int) { return false; }
bool FbxMayaCacheFile::Finish() { return false; }
bool FbxMayaCacheFile::ReplaceDataFileIO() { return false; }
bool FbxMayaCacheFile::SetFetchFlag(int) { return false; }
int FbxMayaCacheFile::GetChannelCount() const { return 0; }
bool FbxMayaCacheFile::FindChannel(const char*, int&) const { return false; }
bool FbxMayaCacheFile::AddChannel(const char*, const char*, int, int&) { return false; }
bool FbxMayaCacheFile::GetChannelName(int, char*&) const { return false; }
bool FbxMayaCacheFile::GetChannelInterpretation(int, char*&) const { return false; }
bool FbxMayaCacheFile::GetChannelDataType(int, int&) const { return false; }
bool FbxMayaCacheFile::GetChannelStart(int, int&) const { return false; }
bool FbxMayaCacheFile::GetChannelEnd(int, int&) const { return false; }
bool FbxMayaCacheFile::IsRegularSampling(int) const { return false; }
bool FbxMayaCacheFile::GetSamplingRate(int, int&) const { return false; }
int FbxMayaCacheFile::GetSampleCount(int) const { return 0; }
bool FbxMayaCacheFile::GetSampleTime(int, int, int&) const { return false; }
bool FbxMayaCacheFile::GetNextSampleTime(int, int, int&) const { return false; }
bool FbxMayaCacheFile::GetNextSampleTimeAll(int, int&) const { return false; }
int FbxMayaCacheFile::GetDistribution() const { return 0; }
int FbxMayaCacheFile::GetFileCount() const { return 0; }
bool FbxMayaCacheFile::GetFileName(int, char*&) const { return false; }
bool FbxMayaCacheFile::GetFolder(char*&) const { return false; }
bool FbxMayaCacheFile::GetBaseName(char*&) const { return false; }
int FbxMayaCacheFile::GetTimePerFrame() const { return 0; }
bool FbxMayaCacheFile::Read(int, int, void*, uint32_t&) { return false; }
bool FbxMayaCacheFile::GetPointCount(int, int, uint32_t&) { return false; }
bool FbxMayaCacheFile::BeginWrite(int) { return false; }
bool FbxMayaCacheFile::Write(int, int, const void*, uint32_t) { return false; }
bool FbxMayaCacheFile::EndWrite() { return false; }
void FbxMayaCacheFile::SetMemoryWindowSize(uint32_t) {}
bool FbxMayaCacheFile::CopySample(int, int, FbxMayaCacheFile&, int) { return false; }

} // namespace Tessarine::fbx
