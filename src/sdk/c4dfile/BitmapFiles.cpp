// Loaders, savers and image values meet the library's files here: a file name
// (disk file, memory block, or the host's stream) opens as a byte file, which
// the codecs read and write through small adapters.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tessarine::c4dfile {

namespace {

class ByteFileReader : public ImageReader {
public:
    explicit ByteFileReader(BufferedFile& file) : m_file(file) {}
    int64_t Read(uint8_t* buffer, int64_t size) override
    {
        if (size <= 0) return 0;
        return m_file.Read(buffer, int32_t(std::min<int64_t>(size, INT32_MAX)), true);
    }

private:
    BufferedFile& m_file;
};

class ByteFileWriter : public ImageWriter {
public:
    explicit ByteFileWriter(BufferedFile& file) : m_file(file) {}
    bool Write(const uint8_t* bytes, int64_t size) override
    {
        while (size > 0) {
            const int32_t n = int32_t(std::min<int64_t>(size, INT32_MAX));
            if (!m_file.Write(bytes, n)) return false;
            bytes += n;
            size -= n;
        }
        return m_file.GetError() == 0;
    }
    bool Failed() const override { return m_file.GetError() != 0; }

private:
    BufferedFile& m_file;
};

// Whether a bitmap's store is within a saver's size limit.
bool WithinLimit(BaseBitmap* source, int32_t limit)
{
    return !source || (source->GetBitmapWidth() <= limit && source->GetBitmapHeight() <= limit);
}

// Saves through a byte file opened for writing on name: -4 when it does not
// open or reports an error once closed.
template <typename Encode>
int32_t SaveThroughFile(GeFilename* name, int32_t byteOrder, Encode encode)
{
    if (!name) return ImageResults::FileError;
    BufferedFile file;
    if (!file.Open(*name, 2, byteOrder)) return ImageResults::FileError;
    ByteFileWriter writer(file);
    const int32_t result = encode(writer);
    const bool closed = file.Close();
    if (result == ImageResults::Ok && (!closed || file.GetError() != 0)) return ImageResults::FileError;
    return result;
}

} // namespace

int32_t JpgLoader::Load(GeFilename* name, BaseBitmap* target, int32_t)
{
    if (!name) return ImageResults::NoFile;
    // A memory block inside the target's own file data would be freed when
    // the target takes its pixels: decode from a copy.
    const MemoryBlock* block = name->GetMemoryBlock();
    if (block && target && target->fileData && block->data && block->size > 0
        && (block->flags & (MemoryBlockRead | MemoryBlockWrite)) != 0
        && block->data < target->fileData + target->fileDataSize && target->fileData < block->data + block->size) {
        uint8_t* copy = static_cast<uint8_t*>(HostAlloc(block->size));
        if (!copy) return ImageResults::OutOfMemory;
        std::memcpy(copy, block->data, size_t(block->size));
        MemoryImageReader reader(copy, block->size);
        const int32_t result = LoadFrom(reader, target);
        HostFree(copy);
        return result;
    }
    BufferedFile file;
    if (!file.Open(*name, 1, 1)) return ImageResults::NoFile;
    ByteFileReader reader(file);
    const int32_t result = LoadFrom(reader, target);
    file.Close();
    return result;
}

int32_t JpgSaver::Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t flags)
{
    if (!WithinLimit(source, GetSizeLimit(0))) return ImageResults::TooLarge;
    const int32_t quality = settings ? settings->GetInt32(SaverSettings::JpegQuality, DefaultQuality) : DefaultQuality;
    return SaveThroughFile(name, 1, [&](ImageWriter& writer) { return SaveTo(writer, source, quality, flags); });
}

int32_t BmpSaver::Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t)
{
    if (!WithinLimit(source, GetSizeLimit(0))) return ImageResults::TooLarge;
    const int32_t dotsPerInch =
            settings ? settings->GetInt32(SaverSettings::BmpDotsPerInch, DefaultDotsPerInch) : DefaultDotsPerInch;
    return SaveThroughFile(name, 0, [&](ImageWriter& writer) { return SaveTo(writer, source, dotsPerInch); });
}

// Image values: tag 129, an int32 length, the bytes of an encoded file.

bool HyperFile::ReadImage(BaseBitmap& bitmap)
{
    if (!ExpectValueTag(HF_TAG_IMAGE)) return false;
    int32_t length = 0;
    if (!ReadLength(length)) return false;
    if (length == 0) return true;
    uint8_t* bytes = static_cast<uint8_t*>(HostAllocClear(length));
    if (!bytes) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    if (m_file.Read(bytes, length) != length) {
        HostFree(bytes);
        return TakeFileError();
    }
    const int32_t stored = bitmap.SetFileData(bytes, length);
    HostFree(bytes);
    if (stored != ImageResults::Ok) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    return true;
}

bool HyperFile::WriteImage(BaseBitmap* bitmap, int32_t format, const GeContainer* settings, int32_t flags)
{
    if (!Ready()) return false;
    int32_t size = 0;
    const uint8_t* data = bitmap ? bitmap->GetFileData(&size) : nullptr;
    if (data && size > 0) {
        if (!WriteTag(HF_TAG_IMAGE)) return false;
        if (!m_file.WriteInt32(size) || !m_file.Write(data, size)) return TakeFileError();
        return true;
    }
    if (!bitmap || bitmap->GetBitmapWidth() <= 0) {
        if (!WriteTag(HF_TAG_IMAGE)) return false;
        if (!m_file.WriteInt32(0)) return TakeFileError();
        return true;
    }
    // The picture is encoded into a memory block first, so that a failed
    // encoding leaves nothing half-written in the file.
    GeFilename block;
    block.SetMemoryWriteBlock();
    GeContainer empty;
    const int32_t saved = bitmap->Save(&block, format, const_cast<GeContainer*>(settings ? settings : &empty), flags);
    MemoryBlock* memory = block.GetMemoryBlock();
    const int64_t total = memory ? MemoryWriteBufferSize(memory->writeBuffer) : 0;
    if (saved != ImageResults::Ok || !memory || total > INT32_MAX) return false;
    if (!WriteTag(HF_TAG_IMAGE)) return false;
    if (!m_file.WriteInt32(int32_t(total))) return TakeFileError();
    const uint8_t* chunk = nullptr;
    int32_t chunkSize = 0;
    for (int32_t i = 0; GetMemoryBlockChunk(*memory, i, chunk, chunkSize) && chunk; ++i)
        if (chunkSize > 0 && !m_file.Write(chunk, chunkSize)) return TakeFileError();
    return true;
}

} // namespace Tessarine::c4dfile
