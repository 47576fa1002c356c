// Fuzz target: the checks in front of a compiled uber shader (".ubc") or an
// uber shader's permutation cache (".shc") and of the files an uber-shader
// resource writes. The bytes are checked as a whole pack: an accepted pack
// must read record by record to exactly its end, and the check must leave
// the stream where it was. The bytes are also taken as a path a document
// names: a file written for it must lie inside the document's folder.

#include "MemoryInput.h"

#include "core/system/StringUtils.h"
#include "fwd/render/PermutationPack.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/UberShaderResource.h"

#include <cstdlib>
#include <string>

namespace {

bool ReadsToTheEnd(Tessarine::Core::Stream& stream)
{
    Tessarine::Fwd::PermutationPackReader reader(stream);
    if (!reader.ReadHeader()) return false;
    for (uint32_t i = 0; i < reader.GetCount(); ++i) {
        Tessarine::Fwd::ShaderPermutationKey key;
        uint32_t size = 0;
        std::vector<uint8_t> data;
        if (!reader.NextRecord(key, size) || !reader.ReadData(size, data)) return false;
    }
    return stream.Tell() == stream.GetSize();
}

Tessarine::FXBase::Document& FuzzDocument()
{
    static Tessarine::FXBase::Document* document = [] {
        auto* d = new Tessarine::FXBase::Document();
        d->SetFileName("C:\\fuzz\\documents\\project.script");
        Tessarine::FXBase::Document::SetCurrentDocument(d);
        return d;
    }();
    return *document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream stream;
    OpenCopy(stream, data, size);
    const bool whole = Tessarine::Fwd::IsWholePermutationPack(stream);
    if (stream.Tell() != 0) std::abort();
    if (whole && !ReadsToTheEnd(stream)) std::abort();

    FuzzDocument();
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string target = Tessarine::FXBase::GetPathInDocumentFolder(path, "Fuzz");
    if (!target.empty()) {
        if (!Tessarine::FXBase::IsInsideFolder(target, "C:\\fuzz\\documents\\")) std::abort();
        for (const std::string& part : Tessarine::Core::Tokenize(target, "\\/"))
            if (part == "..") std::abort();
        if (target.find('\0') != std::string::npos) std::abort();
    }
    Tessarine::FXBase::UberShaderResource::GetCachePath(path);
    return 0;
}
