#pragma once

// Shared by the value tests: a host that records the library's failure
// reports, python3 as a peer, and value records through a memory file.

#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstdio>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::c4dfile::valuetest {

// Records every failure report while it is installed.
class ReportRecorder : public Host {
public:
    ReportRecorder() { SetHost(this); }
    ~ReportRecorder() override { SetHost(nullptr); }
    void ReportFailure(int32_t line, const char* sourceFile) override
    {
        reports.emplace_back(line, sourceFile ? sourceFile : "");
    }
    std::vector<std::pair<int32_t, std::string>> reports;
};

// Runs a python3 program and returns what it prints.
inline std::string RunPython(const std::string& program)
{
    const std::string path = "/tmp/tess_c4d_values_peer_" + std::to_string(::getpid()) + ".py";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(program.c_str(), f);
        std::fclose(f);
    }
    std::string out;
    if (FILE* pipe = ::popen(("/usr/bin/python3 " + path).c_str(), "r")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    std::remove(path.c_str());
    return out;
}

inline std::u16string Chars(const GeString& s)
{
    return std::u16string(s.GetChars() ? s.GetChars() : u"", static_cast<size_t>(s.GetLength()));
}

inline GeString Text(const char16_t* text) { return GeString(text, -1); }

// The bytes a write function leaves in a memory file (header included).
template <class WriteFn>
std::vector<uint8_t> WriteToMemory(WriteFn write)
{
    MemoryBlock block;
    block.flags = MemoryBlockWrite | MemoryBlockOwned;
    std::vector<uint8_t> bytes;
    {
        HyperFile file;
        if (!file.OpenMemoryWrite(kHyperFileSceneIdent, block)) return bytes;
        write(file);
        file.Close();
    }
    bytes = GetMemoryBlockBytes(block);
    ReleaseMemoryBlock(block);
    return bytes;
}

// Opens a memory file on bytes made by WriteToMemory.
inline bool OpenForReading(HyperFile& file, const std::vector<uint8_t>& bytes, int32_t version = 13000)
{
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
    file.SetFileVersion(version);
    return true;
}

} // namespace Tessarine::c4dfile::valuetest
