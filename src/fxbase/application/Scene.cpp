/*
 * Keeps an ordered list of layers and passes updates, rendering, events, saving and loading on to
 * them, turning scene time into each layer's own time on the way. The list carries one reference
 * per layer: AddLayer takes it over from the caller, Clear and DeleteLayer release it, and
 * RemoveLayer leaves it to the caller. A guid map mirrors the list and has to be rebuilt when
 * layers come or go. The timed passes skip layers by time bar and solo state, some of them by
 * visibility as well. Update runs the sound pass before it updates the layers.
 */
#include "fxbase/application/Scene.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/ListUtils.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/XmlText.h"

#include <algorithm>
#include <climits>

namespace Tessarine::FXBase {

static const char* const kSceneSource = "Application\\Scene";

// Shared by all scenes: the constructor takes the next value, and Load moves it past the ids it
// reads.
int32_t Scene::s_nextId = 1;
SoundSource* Scene::s_soundSource = nullptr;

Scene::Scene() : m_id(s_nextId++) {}

Scene::~Scene()
{
    Clear();
}

// Each layer gets its stop event while it is still attached to the scene. The back pointer is
// cleared before the release because a layer that someone else still references lives on and must
// not point at this scene.
void Scene::Clear()
{
    const bool listed = IsListedInDocument();
    for (Layer* layer : m_layers) {
        if (listed) {
            StopEvent stop;
            layer->SendEvent(stop);
        }
        layer->SetScene(nullptr);
        layer->Release();
    }
    m_layers.clear();
    m_layersByGuid.clear();
}

// Having a document pointer is not enough, since a scene can know its document without being in
// its list. Only a listed scene sends stop events to the layers it lets go.
bool Scene::IsListedInDocument() const
{
    if (!m_document) return false;
    for (int32_t i = 0; i < m_document->GetNumScenes(); ++i)
        if (m_document->GetScene(i) == this) return true;
    return false;
}

// Visits the scene itself first, then its layers in list order.
void Scene::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kSceneSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (Layer* layer : m_layers) layer->Accept(iterator);
}

// Adds no reference of its own, so the caller must not release the layer after a successful call.
// A scene without a document, such as a copy being built by Clone, notifies nobody.
bool Scene::AddLayer(Layer* layer)
{
    if (!layer) {
        TESS_LOG(2, kSceneSource, "layer != 0") << "invalid layer";
        return false;
    }
    m_layers.push_back(layer);
    layer->SetScene(this);
    RebuildLayerMap();
    if (m_document) m_document->OnStructureChanged();
    return true;
}

// Does not release the layer: the caller now owns the list's reference, and DeleteLayer is the
// variant that drops it. That reference also keeps the layer alive for the node loop at the end.
bool Scene::RemoveLayer(Layer* layer)
{
    auto found = std::find(m_layers.begin(), m_layers.end(), layer);
    if (!layer || found == m_layers.end()) return false;
    if (IsListedInDocument()) {
        StopEvent stop;
        layer->SendEvent(stop);
    }
    layer->SetScene(nullptr);
    // Searched again because handling the stop event may have changed the list, which would make
    // the earlier iterator invalid.
    m_layers.erase(std::find(m_layers.begin(), m_layers.end(), layer));
    RebuildLayerMap();
    if (m_document) {
        // The layer's nodes may be freed with it: the document lets go of them.
        for (int32_t i = 0; i < layer->GetNumNodes(); ++i) m_document->OnNodeRemoved(layer->GetNode(i));
        m_document->OnStructureChanged();
    }
    return true;
}

bool Scene::DeleteLayer(Layer* layer)
{
    if (!RemoveLayer(layer)) return false;
    layer->Release();
    RebuildLayerMap();
    return true;
}

Layer* Scene::GetLayer(int32_t index) const
{
    if (index < 0 || index >= GetNumLayers()) {
        TESS_LOG(2, kSceneSource, "index < GetNumLayers()") << "index out of bounds";
        return nullptr;
    }
    return m_layers[size_t(index)];
}

Layer* Scene::FindLayerByGuid(const std::string& guid) const
{
    auto found = m_layersByGuid.find(guid);
    return found != m_layersByGuid.end() ? found->second : nullptr;
}

// The map holds plain pointers, so a removed layer would still be found by its guid if this were
// not run after the list changes.
void Scene::RebuildLayerMap()
{
    m_layersByGuid.clear();
    for (Layer* layer : m_layers) m_layersByGuid.emplace(layer->GetGuid(), layer);
}

// An empty scene gives INT_MAX here and INT_MIN from GetEnd, so its start lies after its end;
// callers have to expect that.
int32_t Scene::GetStart() const
{
    int32_t start = INT_MAX;
    for (const Layer* layer : m_layers) start = std::min(start, layer->GetTime().GetStart());
    return start;
}

int32_t Scene::GetEnd() const
{
    int32_t end = INT_MIN;
    for (const Layer* layer : m_layers) end = std::max(end, layer->GetTime().GetEnd());
    return end;
}

void Scene::CollectNodes(std::vector<Node*>& nodes)
{
    for (Layer* layer : m_layers) layer->CollectNodes(nodes);
}

bool Scene::AnyLayerSoloed() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const Layer* layer) { return layer->GetSolo(); });
}

// A layer that is soloed but hidden takes no part, yet it still counts as soloed and so silences
// the others. With A soloed and hidden and B visible, neither takes part.
bool Scene::TakesPart(const Layer* layer, bool anySoloed) const
{
    return (!anySoloed || layer->GetSolo()) && layer->GetVisible();
}

// Unlike QueryLayersAtTime this does not look at visibility, so nodes of hidden layers are
// collected too.
void Scene::CollectNodesAt(double time, std::vector<Node*>& nodes)
{
    const bool anySoloed = AnyLayerSoloed();
    for (Layer* layer : m_layers) {
        if ((anySoloed && !layer->GetSolo()) || !layer->GetTime().IsActiveAt(time)) continue;
        layer->CollectNodesAt(time - double(layer->GetTime().GetStart()), nodes);
    }
}

// Stops at the first layer that answers true; later layers are not asked.
bool Scene::QueryLayersAtTime(double time)
{
    const bool anySoloed = AnyLayerSoloed();
    for (Layer* layer : m_layers) {
        if (!TakesPart(layer, anySoloed) || !layer->GetTime().IsActiveAt(time)) continue;
        if (layer->QueryAtTime(time - double(layer->GetTime().GetStart()))) return true;
    }
    return false;
}

// Events that ignore time bars also ignore soloing and reach every layer. Visibility plays no role
// for any event, and the result is always true.
bool Scene::SendEvent(Event& event)
{
    const bool anySoloed = AnyLayerSoloed();
    const bool ignoresTimeBars = event.IgnoresTimeBars();
    const double t = event.m_time;
    for (Layer* layer : m_layers) {
        if (!ignoresTimeBars && !layer->GetTime().IsActiveAt(t)) continue;
        if (anySoloed && !layer->GetSolo() && !ignoresTimeBars) continue;
        // The event carries layer time during the call: at time 100 a layer starting at 40 sees
        // 60. The scene time is put back afterwards, so that offsets do not add up from layer to
        // layer and the caller gets its event back unchanged.
        event.m_time = t - double(layer->GetTime().GetStart());
        layer->SendEvent(event);
        event.m_time = t;
    }
    return true;
}

void Scene::SoundPass(UpdateContext& context, bool anySoloed)
{
    // Emptied before the early return, so that a skipped pass leaves no pairs from the previous
    // update.
    m_soundPairs.clear();
    if (context.m_skipSubNodes) return;
    for (Layer* layer : m_layers) {
        if (!TakesPart(layer, anySoloed) || !layer->GetTime().IsActiveAt(context.m_localTime)) continue;
        const double start = layer->GetTime().GetStart();
        const double localTime = context.m_localTime;
        const double localTime2 = context.m_localTime2;
        // Both times move by the layer's start: with a start of 40, times 100 and 90 become 60 and
        // 50. They are restored after the node loop, since the next layer's time test reads them.
        context.m_localTime = localTime - start;
        context.m_localTime2 = localTime2 - start;
        // Asked again at every step: a node's update may change the layer's nodes.
        for (size_t i = 0; i < layer->GetSoundNodes().size(); ++i) {
            Node* node = layer->GetSoundNodes()[i];
            if (!node->GetVisible()) continue;
            if (node->HasClassId(PLAY_SOUND_CLASS_ID)) {
                // The node is updated before its sound is asked for. Without a sound source the
                // node still updates, but no pair is recorded.
                node->Update(context);
                if (void* sound = s_soundSource ? s_soundSource->GetPlayableSound(node) : nullptr)
                    m_soundPairs.emplace_back(sound, node);
            } else if (node->HasClassId(CAPTURE_SOUND_CLASS_ID)) {
                node->Update(context);
                if (void* input = s_soundSource ? s_soundSource->GetCaptureInput() : nullptr)
                    m_soundPairs.emplace_back(input, node);
            }
        }
        context.m_localTime = localTime;
        context.m_localTime2 = localTime2;
    }
}

static void ClearUpdated(Layer* layer)
{
    for (int32_t i = 0; i < layer->GetNumNodes(); ++i)
        if (Node* node = layer->GetNode(i)) node->SetUpdatedRecursive(false);
}

// Layers that are silenced, hidden or outside their time bar get their nodes' updated marks
// cleared, so that no mark from an earlier frame survives.
void Scene::Update(UpdateContext& context)
{
    const bool anySoloed = AnyLayerSoloed();
    SoundPass(context, anySoloed);
    for (Layer* layer : m_layers) {
        // Tested for each layer, so if one layer's update sets the flag, the layers behind it are
        // passed over and keep their updated marks.
        if (context.m_skipSubNodes) continue;
        if (!TakesPart(layer, anySoloed)) {
            ClearUpdated(layer);
            continue;
        }
        const Time& time = layer->GetTime();
        if (time.Contains(context.m_localTime)) {
            context.m_localTime = time.GlobalToLocal(context.m_globalTime);
            context.m_localTime2 = time.GlobalToLocal(context.m_globalTime2);
            layer->Update(context);
            // Both branches leave the local times equal to the global ones, so the next layer's
            // time bar is tested against global time.
            context.m_localTime = context.m_globalTime;
            context.m_localTime2 = context.m_globalTime2;
        } else {
            context.m_localTime = context.m_globalTime;
            context.m_localTime2 = context.m_globalTime2;
            ClearUpdated(layer);
        }
    }
}

// The shared loop of both render passes. It tests the time bar and soloing but not visibility, and
// sets the local times back to the global ones after each layer.
template <typename Pass>
static void RenderLayers(const std::vector<Layer*>& layers, bool anySoloed, FrameRenderInfo& info, Pass pass)
{
    for (Layer* layer : layers) {
        const Time& time = layer->GetTime();
        if (!time.Contains(info.m_globalTime)) continue;
        info.m_localTime = time.GlobalToLocal(info.m_globalTime);
        info.m_localTime2 = time.GlobalToLocal(info.m_globalTime2);
        if (!anySoloed || layer->GetSolo()) pass(layer, info);
        info.m_localTime = info.m_globalTime;
        info.m_localTime2 = info.m_globalTime2;
    }
}

void Scene::Render(FrameRenderInfo& info)
{
    RenderLayers(m_layers, AnyLayerSoloed(), info, [](Layer* layer, FrameRenderInfo& i) { layer->Render(i); });
}

void Scene::RenderPass3(FrameRenderInfo& info)
{
    RenderLayers(m_layers, AnyLayerSoloed(), info,
                 [](Layer* layer, FrameRenderInfo& i) { layer->RenderPass3(i); });
}

Scene* Scene::Clone(bool newGuids)
{
    Scene* copy = new Scene();
    copy->m_name = m_name;
    copy->m_progress = m_progress;
    // The copy shares the original's id, although its constructor has already used up a fresh one:
    // with the counter at 5, copying scene 2 gives another scene 2, and the next new scene gets 6.
    copy->m_id = m_id;
    for (Layer* layer : m_layers) copy->AddLayer(layer->Clone(newGuids));
    return copy;
}

static void WriteSceneOpening(Core::Stream* stream, const Scene& scene)
{
    stream->Printf("\t<Scene name=\"%s\" progress=\"%d\" id=\"%d\">\n", EscapeXmlAttribute(scene.GetName()).c_str(),
                   scene.GetProgress() ? 1 : 0, scene.GetId());
}

// When a layer fails, the closing tag is not written, so the stream then ends inside an open Scene
// element.
bool Scene::Save(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kSceneSource);
    if (!stream) return false;
    WriteSceneOpening(stream, *this);
    for (Layer* layer : m_layers) {
        if (!layer->Save(context)) {
            TESS_LOG(2, kSceneSource, "false") << "unable to save layer";
            return false;
        }
    }
    stream->Printf("\t</Scene>\n");
    return true;
}

bool Scene::SaveLayer(SaveContext* context, Layer* layer)
{
    // A layer that is not in this scene counts as success with nothing written, so a caller can
    // offer the same layer to several scenes.
    if (m_layers.empty() || std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end()) return true;
    Core::Stream* stream = GetSaveStream(context, kSceneSource);
    if (!stream) return false;
    WriteSceneOpening(stream, *this);
    if (!layer->Save(context)) {
        TESS_LOG(2, kSceneSource, "false") << "unable to save layer";
        return false;
    }
    stream->Printf("\t</Scene>\n");
    return true;
}

bool Scene::SwapLayers(Layer* a, Layer* b)
{
    if (!a || !b) {
        TESS_LOG(2, kSceneSource, "false") << "invalid param";
        return false;
    }
    if (a == b) {
        TESS_LOG(2, kSceneSource, "false") << "source and dest can't be the same";
        return false;
    }
    auto first = std::find(m_layers.begin(), m_layers.end(), a);
    auto second = std::find(m_layers.begin(), m_layers.end(), b);
    if (first == m_layers.end() || second == m_layers.end()) {
        TESS_LOG(2, kSceneSource, "false") << "unable to find layer in scene";
        return false;
    }
    std::iter_swap(first, second);
    return true;
}

bool Scene::MoveLayer(Layer* layer, Layer* target, bool before)
{
    if (!layer || !target) {
        TESS_LOG(2, kSceneSource, "false") << "invalid params";
        return false;
    }
    if (!MoveBeside(m_layers, layer, target, before)) {
        // Moving next to a layer of another scene would lose the moved one.
        TESS_LOG(2, kSceneSource, "false") << "unable to find layer in scene";
        return false;
    }
    return true;
}

// With layers A, B, C and the guids C, X, A the result is C, A, B: the unknown X is skipped.
// Taking each match out of the remaining layers keeps a guid named twice from listing its layer
// twice.
void Scene::ReorderLayers(const std::vector<std::string>& guids)
{
    std::vector<Layer*> rest = m_layers;
    std::vector<Layer*> ordered;
    ordered.reserve(rest.size());
    for (const std::string& guid : guids) {
        auto found = std::find_if(rest.begin(), rest.end(), [&](const Layer* l) { return l->GetGuid() == guid; });
        if (found == rest.end()) continue;
        ordered.push_back(*found);
        rest.erase(found);
    }
    // Layers the list does not name keep their order behind the named ones.
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    m_layers = std::move(ordered);
    RebuildLayerMap();
}

// The name is required, while a missing progress or id keeps the current value. Layers added
// before a failure stay in the scene.
bool Scene::Load(LoadContext* context)
{
    if (!context) {
        TESS_LOG(2, kSceneSource, "false") << "invalid loadContext";
        return false;
    }
    const Core::XmlNode* element = context->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kSceneSource, "false") << "invalid xmlNode";
        return false;
    }
    if (!LoadContext::GetAttribute(element, "name", m_name)) {
        TESS_LOG(2, kSceneSource, "false") << "unable to find name attribute";
        return false;
    }
    int32_t value = 0;
    if (LoadContext::GetIntAttribute(element, "progress", value)) m_progress = value != 0;
    if (LoadContext::GetIntAttribute(element, "id", value)) {
        m_id = value;
        // Reading id 7 while the counter is at 3 moves it to 8, so later scenes do not repeat a
        // loaded id. INT_MAX is left out because adding 1 would overflow.
        if (value >= s_nextId && value < INT_MAX) s_nextId = value + 1;
    }
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        // The layer reads its element from the context, so the child must be made current before
        // Load is called on it.
        context->SetCurrentNode(child);
        if (!child) {
            TESS_LOG(2, kSceneSource, "false") << "invalid childNode";
            return false;
        }
        if (!LoadContext::IsNamed(child, "Layer")) continue;
        Layer* layer = new Layer();
        if (!layer->Load(context)) {
            TESS_LOG(2, kSceneSource, "false") << "unable to load layer";
            layer->Release();
            return false;
        }
        // Added only after it has loaded, so the guid map is built from the guid the layer has by
        // then. The list takes over the reference from new, which is why only the failure path
        // releases it.
        AddLayer(layer);
    }
    return true;
}

} // namespace Tessarine::FXBase
