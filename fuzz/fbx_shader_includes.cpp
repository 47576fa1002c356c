// Include rewriting on arbitrary shader text. Every input is scanned for include directives against a small
// folder of headers and rewritten; inputs whose first byte is odd also go through the whole shader processor as
// a shader file beside those headers (copies into a folder the processor makes and deletes). Each step answers
// with a result or a refusal.
//
// For the whole-processor pass, ':' and ".." in the text are defused first, so the directives name files of
// the fuzzing folder only and nothing of the machine is copied.
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxProcessorShaderDependency.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "fbx_fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct ShaderFuzzFolder {
    std::string disk;   // the folder on disk
    std::string engine; // the same in the library's form
    FbxXRefResolver resolver;

    ShaderFuzzFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fbxshader.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) return;
        disk = buffer.data();
        engine = FbxPathTools::FromSystemPath(disk.c_str()).GetChars();
        Write("x.h", "x\n");
        Write("y.h", "#include \"x.h\"\n");
        std::system(("mkdir -p '" + disk + "/sub'").c_str());
        Write("sub/z.h", "#include <y.h>\n");
        resolver.AddFolder("fuzz", engine.c_str());
    }
    ~ShaderFuzzFolder()
    {
        if (!disk.empty()) std::system(("rm -rf '" + disk + "'").c_str());
    }
    void Write(const std::string& name, const std::string& content) const
    {
        FILE* file = std::fopen((disk + "/" + name).c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
};

void ShaderFuzzText(const ShaderFuzzFolder& folder, const std::string& text)
{
    FbxIncludeList list;
    (void)FbxProcessorShaderDependency::ScanIncludeText(text.data(), text.size(), list, folder.resolver);
    std::vector<FbxText> replacements;
    for (size_t i = 0; i < list.size(); ++i) {
        replacements.emplace_back(("#include \"copy" + std::to_string(i) + ".h\"").c_str());
    }
    const std::string rewritten =
            FbxProcessorShaderDependency::ReplaceDirectives(text.data(), text.size(), list, replacements);
    (void)rewritten;
}

void ShaderFuzzProcessor(FbxManager* manager, const ShaderFuzzFolder& folder, std::string text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') text[i] = '_';
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') text[i] = '_';
    }
    folder.Write("input.fx", text);
    FbxBindingTable* table = FbxBindingTable::Create(manager, "table");
    FbxProcessorShaderDependency* processor = FbxProcessorShaderDependency::Create(manager, "processor");
    if (table == nullptr || processor == nullptr) return;
    table->DescAbsoluteURL.Set(FbxText((folder.engine + "\\input.fx").c_str()));
    processor->RootProcessPath.Set(FbxText((folder.engine + "\\out\\").c_str()));
    (void)processor->ProcessObject(table);
    processor->Destroy();
    table->Destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxFuzzManager();
    static ShaderFuzzFolder folder;
    if (manager == nullptr || folder.disk.empty()) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ShaderFuzzText(folder, text);
    if (size > 0 && (data[0] & 1) != 0) ShaderFuzzProcessor(manager, folder, text);
    return 0;
}
