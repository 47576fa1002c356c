// Reader choice by the file's major version.
//
// A binary file names its version in its fixed preamble, so its first bytes are enough; any other file is opened
// with a probing FBX 7 reader (the container parses every generation) and asked for its version.
#include "sdk/fbx/readers/FbxReaderCreate.h"

#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxFileReader7.h"

#include <cstdint>
#include <cstdio>

namespace Tessarine::fbx {

namespace {

constexpr size_t kPreambleBytes = 27;

// The binary preamble's version, or -1 when the bytes are not a binary preamble.
int BinaryVersion(const uint8_t* bytes, size_t size)
{
    uint32_t version = 0;
    return FbxIsBinaryFieldFile(bytes, size, &version) ? static_cast<int>(version) : -1;
}

// The first bytes of the importer's input, the input left at its start; 0 when nothing could be read.
size_t ReadPreamble(FbxImporter& importer, uint8_t* out)
{
    if (FbxFileAccess* file = importer.FileObject()) {
        if (!file->IsOpen() || file->Seek(0, SEEK_SET) != 0) return 0;
        const size_t got = file->Read(out, kPreambleBytes);
        file->Seek(0, SEEK_SET);
        return got;
    }
    if (FbxStream* stream = importer.Stream()) {
        if (stream->GetState() != FbxStream::StateOpen && !stream->Open(importer.StreamData())) return 0;
        if (stream->Seek(0, SEEK_SET) != 0) return 0;
        const size_t got = stream->Read(out, kPreambleBytes);
        stream->Seek(0, SEEK_SET);
        return got > kPreambleBytes ? 0 : got;
    }
    const FbxText name = importer.FileName();
    if (name.IsEmpty()) return 0;
    const FbxText path = FbxReaderFullPath(name.GetChars());
    FbxFileAccess file;
    if (!file.OpenPath(path.GetChars(), FbxFileAccess::ModeRead, true)) return 0;
    return file.Read(out, kPreambleBytes);
}

} // namespace

FbxText FbxReaderFullPath(const char* fileName)
{
    if (fileName == nullptr) return FbxText();
    if (fileName[0] == '/') return FbxText(fileName);
    return FbxPathTools::Join(FbxPathTools::GetCurrentFolder().GetChars(), fileName, true);
}

int ProbeFbxMajorVersion(FbxManager& manager, FbxImporter& importer)
{
    uint8_t preamble[kPreambleBytes] = {};
    const int binary = BinaryVersion(preamble, ReadPreamble(importer, preamble));
    if (binary >= 0) return binary / 1000;

    FbxErrorState status;
    FbxFileReader7 probe(manager, nullptr, -1, &status);
    bool opened = false;
    if (FbxFileAccess* file = importer.FileObject()) opened = probe.OpenFileObject(file);
    else if (FbxStream* stream = importer.Stream()) opened = probe.OpenStream(stream, importer.StreamData());
    else opened = probe.OpenFileWithOptions(importer.FileName().GetChars(), 0);
    int major = 0;
    int minor = 0;
    int revision = 0;
    if (opened) {
        probe.QueryFileVersion(major, minor, revision);
        probe.CloseFile();
    }
    if (FbxFileAccess* file = importer.FileObject()) file->Seek(0, SEEK_SET);
    if (FbxStream* stream = importer.Stream()) stream->Seek(0, SEEK_SET);
    return major;
}

FbxFileReader* CreateFbxReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr || importer == nullptr) return nullptr;
    const int major = ProbeFbxMajorVersion(*manager, *importer);
    if (major < 6) return new FbxFileReader5(*manager, importer, formatIndex);
    if (major == 6) return new FbxFileReader6(*manager, importer, formatIndex);
    if (major == 7) return new FbxFileReader7(*manager, importer, formatIndex);
    return nullptr;
}

} // namespace Tessarine::fbx
