#pragma once
// Hands an engine stream to the FBX library's readers. The stream is the
// caller's and must outlive this adapter.

#include "sdk/fbx/core/FbxStream.h"

namespace Tessarine::Core
{
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::TessarineFBX
{

class FBXStream : public fbx::FbxStream
{
public:
    explicit FBXStream(Core::Stream& stream) : m_stream(stream) {}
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
    int GetError() const override { return 0; }
    void ClearError() override {}

private:
    Core::Stream& m_stream;
};

} // namespace Tessarine::TessarineFBX
