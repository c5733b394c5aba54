// The test plug-in of a trivial multi-frame format ("QANM", extension
// "qan"), built as this test program's own module.
#include "tests/imageio/modules/anim_filter.cpp"
