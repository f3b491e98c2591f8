#include "text/dot_text.h"

_DotText::~_DotText() { delete[] points; }
void _DotText::build(const char*, int, float) {}
void _DotText::draw2D(float, float, float, float, const float*) {}
void _DotText::drawInWorld(float, float, float, float, const float*) {}
void drawNumber(int, float, float, float, float, float, const float*) {}
