/*
 * Keeps a script file as NUL-terminated text and compiles it on request in a context the caller
 * supplies. A successful Load also takes the resource's one reference on the shared V8Handler,
 * which CreateContext and CreateScript need and the destructor gives back. The expected order is
 * Load, CreateContext, then CreateScript with that context.
 */
#include "fwdfx/resources/FwdJavascriptResource.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwdfx/resources/FwdFontResource.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "v8/V8Context.h"
#include "v8/V8Engine.h"
#include "v8/V8Handler.h"

#include <cstring>

namespace Tessarine::FwdFX {

const char* const FwdJavascriptResource::kTypeId = "E4256AC5-6610-417b-928B-A30790ED7499";
const char* const FwdJavascriptResource::kJavascriptNodeClassId = "35EDF94F-93C6-49b6-BD60-2AEA7CC76DA3";

namespace {

const char* const kSource = "Resource\\JavascriptResource";

FileResourceImporter::Kind JavascriptKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".js"});
    kind.m_failureText = "unable to load Javascript data: ";
    const char filter[] = "Javascript Files (*.js)\0*.js\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Javascript";
    return kind;
}
} // namespace

FwdJavascriptResource::~FwdJavascriptResource()
{
    // A resource that never loaded holds no reference and must not release one that belongs to
    // another resource.
    if (m_holdsHandler && V8::V8Handler::m_instance) V8::V8Handler::m_instance->Release();
}

std::string FwdJavascriptResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_path);
    name.erase(0, name.find_first_not_of("\\/"));
    return name;
}

void FwdJavascriptResource::SetScriptTimeLimit(double seconds)
{
    V8::V8Engine::SetTimeLimit(seconds);
}

void FwdJavascriptResource::ConfigureNode(FXBase::Node* node)
{
    if (!node || node->IsInstance()) return;
    FXBase::SetNodePropertyText(node, "Attributes", "Javascript File", std::to_string(GetId()));
}

bool FwdJavascriptResource::Load(const std::string& path)
{
    m_path = path;
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
    // The one extra byte is the NUL that ends the text; CompileScript gets a pointer without a
    // length.
    if (!ReadResourceBytes(GetImporter(), path, 1, bytes, size)) return false;
    m_scriptText.reset(reinterpret_cast<char*>(bytes.release()));
    // A 10 byte file gives 11 here, an empty one gives 1. The sum cannot wrap, because
    // ReadResourceBytes has checked the size with the extra byte included.
    m_textSize = size + 1;
    // Loading the same resource again replaces the text but takes no second reference, which
    // matches the single Release in the destructor.
    if (!m_holdsHandler) {
        if (V8::V8Handler::m_instance)
            V8::V8Handler::m_instance->AddRef();
        else
            new V8::V8Handler();
        m_holdsHandler = true;
    }
    return true;
}

V8::V8Context* FwdJavascriptResource::CreateContext()
{
    // This asks for the shared handler, not for this resource's own reference, so it also works
    // before Load while another resource keeps the handler alive.
    return V8::V8Handler::m_instance ? V8::V8Handler::m_instance->CreateContext() : nullptr;
}

V8::V8BaseScript* FwdJavascriptResource::CreateScript(V8::V8Context* context)
{
    if (!V8::V8Handler::m_instance || !context || !m_scriptText) return nullptr;
    // A script is UTF-8 text: a NUL inside it would end the text early and
    // run only the part before it, so such a file is refused as a whole.
    const size_t length = m_textSize - 1;
    // The search stops before the added terminator, so an ordinary script passes. For the three
    // bytes 'a', NUL, 'b' the length is 3 and the record names byte 1 of 3.
    if (const void* nul = std::memchr(m_scriptText.get(), '\0', length)) {
        const size_t at = size_t(static_cast<const char*>(nul) - m_scriptText.get());
        TESS_LOG(Core::LogLevel::Error, kSource, "false")
                << "Javascript: " << GetName() << " holds a NUL byte at byte " << at << " of " << length
                << ": a script is UTF-8 text, so it is not run";
        return nullptr;
    }
    // The name is set first, so that the context already has it while the text compiles.
    context->SetScriptName(GetName());
    return context->CompileScript(m_scriptText.get());
}

LoadJavascript::LoadJavascript() : FileResourceImporter(JavascriptKind())
{
    FinishProperties();
}

void LoadJavascript::GetFiles(std::vector<std::string>& files)
{
    if (!m_loadedPath.empty()) files.push_back(m_loadedPath);
}

FXBase::Resource* LoadJavascript::NewResource()
{
    return new FwdJavascriptResource(this);
}

bool LoadJavascript::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    if (!static_cast<FwdJavascriptResource*>(resource)->Load(path)) return false;
    // Reached after a successful load, so a failure leaves the path of the earlier one in the
    // lists.
    m_loadedPath = path;
    return true;
}

} // namespace Tessarine::FwdFX
