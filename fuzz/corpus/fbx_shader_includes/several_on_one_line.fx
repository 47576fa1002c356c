!#include "x.h" #include"y.h" #include <x.h>
#include "x.h