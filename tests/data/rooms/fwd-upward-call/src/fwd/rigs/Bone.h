/*
 * Declares a class with one argumentless method, including the render header.
 */
#pragma once
#include "fwd/render/RenderContext.h"
namespace Tessarine::Fwd {
class Bone {
public:
    void Update();
};
}
