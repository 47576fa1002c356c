#pragma once
// One take of a scene: a collection of animation layers (its FbxAnimLayer sources, the first being the base layer)
// with the time spans the take covers.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxCollection.h"

namespace Tessarine::fbx {

class FbxAnimEvaluator;
class FbxAnimLayer;
class FbxTakeRecord;

class FbxAnimStack : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxAnimStack);

    ~FbxAnimStack() override;
    void InitPropertyValues(bool force) override;
    // A stack that is its scene's current stack stops being it, then the collection's teardown.
    void Teardown(bool recursive) override;

    // "Description" from the record's comments (empty without a record), the four times 0, then the record's
    // local and reference spans.
    void Reset(const FbxTakeRecord* takeRecord = nullptr);
    FbxTickTimeSpan GetLocalTimeSpan() const;
    void SetLocalTimeSpan(const FbxTickTimeSpan& span);
    FbxTickTimeSpan GetReferenceTimeSpan() const;
    void SetReferenceTimeSpan(const FbxTickTimeSpan& span);

    // The layers in connection order.
    int32_t GetLayerCount() const;
    FbxAnimLayer* GetLayer(int32_t index) const;

    // Merges every layer into the base layer: each property animated outside the base layer alone is sampled
    // through the evaluator from start in steps of period up to the first time at or after stop, keyed into a
    // new curve node of the base layer, and its former curve nodes are destroyed; then every layer but the base
    // layer goes. False (nothing changed) with one layer or none, without an evaluator or scene, with a period of
    // 0 or less, or when no layer animates a property. The scene's current stack is the same afterwards.
    bool BakeLayers(FbxAnimEvaluator* evaluator, FbxTickTime start, FbxTickTime stop, FbxTickTime period);

    FbxTextProperty Description;
    FbxTimeProperty LocalStart;
    FbxTimeProperty LocalStop;
    FbxTimeProperty ReferenceStart;
    FbxTimeProperty ReferenceStop;

protected:
    friend class FbxObject;
    FbxAnimStack(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
