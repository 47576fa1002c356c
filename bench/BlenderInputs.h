#pragma once
// Benchmark inputs that Blender 3.4 (Debian) makes headless on first use: a script of bench/ run once into a
// folder beside the benchmark program, kept there for later runs.

#include "support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BenchInputs
{

// The folder that bench/<script> filled (it is done once <last> is in it); empty when Blender could not make the
// files. The script is run as blender -b --factory-startup --python bench/<script> -- FOLDER.
inline std::filesystem::path BlenderFolder(const char* script, const char* folder, const char* last,
                                           const char* duration)
{
    const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / folder;
    if (std::filesystem::exists(dir / last)) return dir;
    const std::filesystem::path part = dir.string() + ".part";
    std::filesystem::remove_all(part);
    const std::string command = "blender -b --factory-startup --python '" + TessTest::SourceDir() + "/bench/" + script
                                + "' -- '" + part.string() + "' >/dev/null 2>&1";
    std::fprintf(stderr, "making the inputs in %s with Blender (once, %s)...\n", dir.c_str(), duration);
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(part / last)) return {};
    std::filesystem::remove_all(dir);
    std::filesystem::rename(part, dir);
    return dir;
}

inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

} // namespace BenchInputs
