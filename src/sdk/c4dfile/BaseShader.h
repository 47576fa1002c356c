#pragma once

// Shaders: the texture generators in the shader lists of materials and
// other elements. A shader's kind is its type id (5833 the bitmap shader),
// its parameters live in its data container, and it may hold child shaders
// (the layers of a layer shader, the inputs of a fusion shader). The
// channels of a material are BaseChannel objects that carry no data.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeFilename.h"

#include <cstdint>
#include <string>

namespace Tessarine::c4dfile
{

enum : int32_t {
    kShaderBitmap = 5833,
    kShaderMember = 5707,
    kChannelType = 5899,
    kChunkShaderRecord = 110064,
    // The bitmap shader's file name.
    kShaderBitmapFilename = 1000,
};

class BaseShader : public BaseList4D
{
public:
    // A bitmap shader with an empty child list.
    BaseShader();
    ~BaseShader() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == m_type; }
    // The shader record (110064) and the child list (110100).
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    // The type and the element; child shaders are not copied here.
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // A copy with its children cloned in turn (none with flag 0x04).
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    // The file name of a bitmap shader (empty for other shaders).
    GeFilename GetBitmapFilename() const;
    // The disk path of that file: the name is a path of the writing
    // machine (a Windows path), mapped through the engine's path layer.
    // Empty when the shader names no file.
    std::string GetBitmapDiskPath() const;

    RootShader* GetChildShaders() const { return static_cast<RootShader*>(m_children); }
    BaseShader* GetFirstChildShader() const { return static_cast<BaseShader*>(GetFirstChild()); }
    BaseShader* GetNextShader() const { return static_cast<BaseShader*>(GetNext()); }
    // Appends a child shader (creating the child list when there is none);
    // false when that fails.
    bool InsertChildLast(BaseShader* child);

    // The level of the shader record for a type.
    static int32_t RecordLevel(int32_t type);

private:
    bool ReadChildList(HyperFile* file);
};

// One channel of a material: no data of its own in files or copies.
class BaseChannel : public PrivateChunk
{
public:
    BaseChannel() = default;
    ~BaseChannel() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kChannelType; }
    // The legacy channel record (5704) is read and dropped; the member
    // chunks 5706 and 5707 are skipped whole.
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kChannelType; }
    // An empty chunk 5899.
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk*, int32_t, TransArray*) override { return true; }
    bool GetParameter(const ParameterId&, GeValue&) override { return false; }
    bool SetParameter(const ParameterId&, const GeValue&) override { return false; }

    GeContainer& GetData() { return m_data; }

private:
    GeContainer m_data;
};

} // namespace Tessarine::c4dfile
