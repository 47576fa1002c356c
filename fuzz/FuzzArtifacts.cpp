// libFuzzer writes its findings (crash-, leak-, timeout-, oom- and slow-unit-
// files) into the folder it was started from, which puts them among the
// sources when a target is run from the checkout. Unless the command line
// names a place, they go to the build folder's fuzz-artifacts/ instead.

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return 0;
    std::error_code error;
    std::filesystem::create_directories(TESS_FUZZ_ARTIFACTS, error);
    static std::string prefix = std::string("-artifact_prefix=") + TESS_FUZZ_ARTIFACTS;
    static std::vector<char*> arguments(*argv, *argv + *argc);
    arguments.push_back(prefix.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
