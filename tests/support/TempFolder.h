#pragma once
// Test helper: a fresh folder under /tmp, removed with everything in it when
// the helper goes. Paths given to its helpers are relative and use '/'.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TessTest {

class TempFolder {
public:
    TempFolder()
    {
        char name[] = "/tmp/tess-test-XXXXXX";
        if (::mkdtemp(name)) m_path = name;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The disk path of a relative path ("" for the folder itself).
    std::string Disk(const std::string& relative = "") const
    {
        return relative.empty() ? m_path : m_path + "/" + relative;
    }
    // The same as an engine path: a drive, '\' separators.
    std::string Engine(const std::string& relative = "") const
    {
        std::string path = "C:" + Disk(relative);
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }

    void Write(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::create_directories(std::filesystem::path(Disk(relative)).parent_path());
        std::ofstream(Disk(relative), std::ios::binary) << contents;
    }
    std::string Read(const std::string& relative) const
    {
        // One read of the whole file: a character at a time is slow in the
        // tests' unoptimised build for files of megabytes.
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(Disk(relative), ignored)) return {};
        std::ifstream in(Disk(relative), std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
        if (size < 0) return {};
        std::string contents(size_t(size), '\0');
        in.seekg(0);
        in.read(contents.data(), std::streamsize(contents.size()));
        contents.resize(size_t(in.gcount()));
        return contents;
    }
    void MakeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(Disk(relative));
    }
    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(Disk(relative));
    }

private:
    std::string m_path;
};

// A whole file written from or read into bytes (read: empty when missing).
inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes the current folder for the life of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

private:
    std::filesystem::path m_previous;
};

} // namespace TessTest
