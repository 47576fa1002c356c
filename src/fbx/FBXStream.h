#pragma once
// Hands an engine stream to the FBX library's readers. The stream is the
// caller's and must outlive this adapter. Given the name of the stream's
// file, the adapter also opens the files that the data names beside it (an
// OBJ model's material libraries) through the engine's file streams, so
// they come from where the model came from: the project.

#include "sdk/fbx/core/FbxStream.h"

#include <string>
#include <utility>

namespace Tessarine::Core
{
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::TessarineFBX
{

class FBXStream : public fbx::FbxStream
{
public:
    explicit FBXStream(Core::Stream& stream, std::string fileName = {})
        : m_stream(stream), m_fileName(std::move(fileName))
    {
    }
    ~FBXStream() override = default;

    int GetState() const override { return StateOpen; }
    bool Open(void* streamData) override;
    bool Close() override;
    bool Reset() override;
    size_t Write(const void*, size_t) override { return 0; }
    size_t Read(void* buffer, size_t size) override;
    int GetReaderId() const override { return -1; }
    int GetWriterId() const override { return -1; }
    // Origins 0 start, 1 current, anything else end.
    int Seek(int64_t offset, int origin) override;
    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    // The engine stream's bytes when it is a stream in memory.
    const void* GetMemory(size_t& size) const override;
    // An archive entry still being read: its block as it is written, and the waits for its bytes (GetMemory waits
    // for the whole of it).
    bool IsFilling() const override;
    const void* GetMemoryFilling(size_t& size) const override;
    bool WaitForMemory(size_t end) const override;
    const char* GetFileName() const override { return m_fileName.empty() ? nullptr : m_fileName.c_str(); }
    int GetError() const override { return 0; }
    void ClearError() override {}
    // The name joined to the folder of the stream's file and opened as the
    // engine opens that file. A name that leaves the folder (a rooted path,
    // a drive, more ".." than folders below it) is opened nowhere, nor is
    // any name without the stream's file name.
    bool ReadNeighbour(const char* name, std::string& bytes) override;

    // The neighbour's path (in the engine's form, with '\'), empty for a
    // name that leaves the folder of the file.
    static std::string NeighbourPath(const std::string& fileName, const std::string& name);

private:
    Core::Stream& m_stream;
    std::string m_fileName;
};

} // namespace Tessarine::TessarineFBX
