#include "input.fx"
#include ""
#include <>
#include "sub"
