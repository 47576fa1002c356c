// Reads bytes as an Acclaim ASF skeleton and, when that succeeds, the same bytes as an AMC motion of it: the
// sections, bone blocks and hierarchy (cycles and depth refused), the base transforms, the nodes built from the
// skeleton, and the frames keyed into curves and filtered. Inputs of the form "ASF text\n%%AMC\nAMC text" give
// the motion its own text.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/motion/FbxAmcFile.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("\n%%AMC\n");
    const std::string_view asf = split == std::string_view::npos ? bytes : bytes.substr(0, split);
    const std::string_view amc = split == std::string_view::npos ? bytes : bytes.substr(split + 7);

    FbxManager* manager = FbxManager::Create();
    {
        FbxAsfSkeleton skeleton;
        FbxAsfFile asfFile;
        const bool base = size % 2 == 0;
        if (asfFile.OpenMemory(asf.data(), asf.size()) && asfFile.ReadSkeleton(skeleton, true, base, base)) {
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            FbxAmcFile amcFile;
            FbxAmcHeader header;
            if (amcFile.OpenMemory(amc.data(), amc.size()) && amcFile.ReadHeader(header)) {
                const double rate = header.rateFound ? header.rate : 120.0;
                amcFile.ReadMotion(scene, skeleton, 0.0, 1.0 / rate, header.frames, base, base);
            }
            skeleton.BuildNodes(scene, "", true, base, base);
            std::string text;
            FbxAsfFile::WriteSkeleton(skeleton, text);
        }
    }
    manager->Destroy();
    return 0;
}
