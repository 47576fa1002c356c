// Reads a geometry's bulk content (control points, then layers of elements) from bytes. The first byte says
// whether the stream can tell its size (bit 0) and into what the content is read (bit 1: a geometry that already
// has layers and elements). Whatever was read is written again and read back into a new geometry, which must
// then report the same memory use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"

using namespace Tessarine::fbx;

namespace {

class GeomFuzzStream : public FbxStream {
public:
    GeomFuzzStream(std::vector<uint8_t> bytes, bool seekable) : mBytes(std::move(bytes)), mSeekable(seekable) {}
    int GetState() const override { return StateOpen; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Reset() override
    {
        mBytes.clear();
        mPosition = 0;
        return true;
    }
    size_t Write(const void* data, size_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
        return size;
    }
    size_t Read(void* buffer, size_t size) override
    {
        const size_t n = mPosition < mBytes.size() ? std::min(size, mBytes.size() - mPosition) : 0;
        if (n > 0) std::memcpy(buffer, mBytes.data() + mPosition, n);
        mPosition += n;
        return n;
    }
    int GetReaderId() const override { return -1; }
    int GetWriterId() const override { return -1; }
    int Seek(int64_t offset, int origin) override
    {
        if (!mSeekable) return -1;
        const int64_t base =
                origin == 0 ? 0 : (origin == 1 ? static_cast<int64_t>(mPosition) : static_cast<int64_t>(mBytes.size()));
        if (base + offset < 0) return -1;
        mPosition = static_cast<size_t>(base + offset);
        return 0;
    }
    int64_t GetPosition() const override { return mSeekable ? static_cast<int64_t>(mPosition) : -1; }
    void SetPosition(int64_t position) override
    {
        if (mSeekable && position >= 0) mPosition = static_cast<size_t>(position);
    }
    int GetError() const override { return 0; }
    void ClearError() override {}
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
    bool mSeekable;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static FbxManager* manager = FbxManager::Create();
    if (manager == nullptr) return 0;
    FbxGeometryBase* geometry = FbxGeometryBase::Create(manager, "geometry");
    if (geometry == nullptr) return 0;
    if ((data[0] & 2) != 0) {
        geometry->InitControlPoints(2);
        geometry->ResetNormalElement(0);
        geometry->AddUVElement("map");
        geometry->AddMaterialElement();
    }
    GeomFuzzStream input(std::vector<uint8_t>(data + 1, data + size), (data[0] & 1) != 0);
    if (geometry->ReadContent(&input)) {
        GeomFuzzStream output({}, true);
        if (!geometry->WriteContent(&output)) __builtin_trap();
        FbxGeometryBase* again = FbxGeometryBase::Create(manager, "again");
        GeomFuzzStream back(output.Bytes(), true);
        if (again == nullptr || !again->ReadContent(&back)) __builtin_trap();
        if (again->MemoryUsage() != geometry->MemoryUsage()) __builtin_trap();
        again->Destroy();
    }
    geometry->Destroy();
    return 0;
}
