/*
 * Declares a class with one argumentless public method and no includes.
 */
#pragma once
namespace Tessarine::Fwd {
class RenderContext {
public:
    void Begin();
};
}
