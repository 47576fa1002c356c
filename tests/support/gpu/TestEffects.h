#pragma once
// Effects of the GPU tests kept as files in tests/data/platform_gpu/: the
// text of one, empty when it cannot be read.
#include "support/TestPaths.h"

#include <fstream>
#include <iterator>
#include <string>

namespace TessTest {

inline std::string ReadTestEffect(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/platform_gpu/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace TessTest
