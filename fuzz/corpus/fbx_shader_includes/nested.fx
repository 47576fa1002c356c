#include "x.h"
#include <sub/z.h>
void main() {}
