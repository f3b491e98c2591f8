// The built-in 16 x 16 dot-matrix font: '-', '0'-'9' and 'A'-'Z'; 'O' shares
// the glyph of '0'; every other byte is blank.
#pragma once

inline constexpr int kGlyphSize = 16;
inline constexpr int kGlyphBytes = kGlyphSize * kGlyphSize;

// Fills bitmap[16 * row + column] with 1 for a lit pixel, 0 otherwise (row 0
// on top, column 0 on the left) and returns the number of lit pixels.
int lookupGlyph(unsigned char character, unsigned char bitmap[kGlyphBytes]);
