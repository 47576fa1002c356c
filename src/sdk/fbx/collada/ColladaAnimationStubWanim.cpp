// TEMPORARY: the reading side's construction until it lands; deleted on merging it.
#include "sdk/fbx/collada/ColladaAnimation.h"
namespace Tessarine::fbx {
ColladaElement::~ColladaElement() = default;
ColladaAnimationElement::ColladaAnimationElement() = default;
ColladaAnimationElement::~ColladaAnimationElement() = default;
void ColladaAnimationElement::ClearArrays()
{
    mKeyCount = 0;
    mTimes.clear();
    mOutputs.clear();
    mOutputStride = 0;
    mInterpolations.clear();
    mInterpolationStride = 0;
    mInTangents.clear();
    mInTangentStride = 0;
    mOutTangents.clear();
    mOutTangentStride = 0;
}
} // namespace Tessarine::fbx
