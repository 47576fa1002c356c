#pragma once
// Shared by the archive tests: archives written byte by byte through
// minizip's raw mode, so that tests can state any name, size, CRC or
// payload an archive might carry; shell commands for the peer tests.

#include "core/system/Stream.h"
#include "core/system/ZipUtils.h"
#include "support/Command.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ZipTest {

// The entry's bytes through the archive layer, or "<fail>".
inline std::string EntryText(Tessarine::Core::ZipUtils::ZipFile* archive, const std::string& name)
{
    Tessarine::Core::Stream* stream = nullptr;
    if (!Tessarine::Core::ZipUtils::OpenEntryStream(archive, name, &stream)) return "<fail>";
    std::unique_ptr<Tessarine::Core::Stream> owner(stream);
    std::string out(size_t(stream->GetSize()), '\0');
    if (!out.empty()) stream->Read(out.data(), out.size());
    return out;
}

struct RawEntry {
    std::string name;
    std::string payload;       // the bytes stored as the entry's data
    uint64_t statedSize = 0;   // the uncompressed size the archive claims
    uint32_t statedCrc = 0;
    int method = 0;            // 0 stored, 8 deflated
    uLong flags = 0;           // 1: encrypted
};

// A stored entry whose stated size and CRC are true.
inline RawEntry StoredEntry(const std::string& name, const std::string& data)
{
    return {name, data, data.size(), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))), 0, 0};
}

inline bool WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const RawEntry& e : entries) {
        zip_fileinfo info {};
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
                                           Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, 0, e.flags, 0) == ZIP_OK;
        if (!e.payload.empty())
            ok = ok && zipWriteInFileInZip(zip, e.payload.data(), unsigned(e.payload.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZipRaw64(zip, e.statedSize, e.statedCrc) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Raw deflate of the data.
inline std::string Deflate(const std::string& data)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

using TessTest::Capture;
using TessTest::RunCommand;

} // namespace ZipTest
