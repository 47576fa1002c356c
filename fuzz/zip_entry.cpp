// Opens every entry of an archive given as bytes, without a password and
// with one, through the reader and through the archive layer.
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/Unzipper.h"
#include "core/system/ZipUtils.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace Tessarine::Core;

namespace {

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

// Takes over the stream: reads it in pieces that are thrown away until a read gives nothing more,
// then deletes it.
void ReadAll(Stream* stream)
{
    uint8_t piece[4096];
    while (stream->Read(piece, sizeof(piece)) > 0) {
    }
    delete stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One path per process, so parallel runs do not replace each other's archive.
    static const std::string path = "/tmp/fuzz_zip_entry_" + std::to_string(::getpid()) + ".zip";
    static bool once = (SetLogCallback(&Quiet), true);
    (void)once;

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // A fresh reader for each password starts again at the first entry, with nothing kept from the
    // pass before.
    for (const char* password : {"", "secret"}) {
        CUnzipper unzipper(path);
        unzipper.SetPassword(password);
        int entries = 0;
        CUnzipper::EntryInfo info;
        // At most 64 entries are opened per password, which bounds the time spent on an archive
        // with a long directory.
        for (bool more = unzipper.GotoFirstEntry(); more && entries < 64; more = unzipper.GotoNextEntry(), ++entries) {
            unzipper.GetEntryInfo(info);
            Stream* stream = nullptr;
            if (unzipper.ExtractEntryToStream(&stream)) ReadAll(stream);
        }
    }

    ZipUtils::ZipFile* archive = nullptr;
    if (ZipUtils::Open(path, &archive)) {
        // Set before the first entry is opened, so the named entry and the caching both run with
        // it.
        archive->password = "secret";
        Stream* stream = nullptr;
        if (ZipUtils::OpenEntryStream(archive, "a\\B.txt", &stream)) ReadAll(stream);
        ZipUtils::CacheAllEntries(archive);
        archive->ClearCache();
        delete archive;
    }
    ::unlink(path.c_str());
    return 0;
}
