// The tileable cloud texture: value noise in four octaves, blurred, faded
// towards the border, sharpened and folded over itself by half a tile. The
// image computation is kept apart from the GL upload.
#pragma once

inline constexpr int kCloudSize = 256;                          // pixels per side
inline constexpr int kCloudBytes = kCloudSize * kCloudSize * 4; // RGBA, row 0 first

// Paints image with blocks of blockSize x blockSize pixels, white with a
// random alpha 0..127, one rand16() per block, block columns outermost.
void fillNoiseBlocks(unsigned char* image, int blockSize);
// Every channel becomes the integer average of the pixels within r in both
// directions that lie inside the image (nothing wraps).
void boxBlur(unsigned char* image, int r);
// destination = min(255, destination + w * source) per byte, single precision.
void addScaled(unsigned char* destination, const unsigned char* source, float w);
// Fades alpha to nothing at 179.2 pixels from (128, 128).
void applyVignette(unsigned char* image);
// Alphas up to 77 become 0, 235 and above 255.
int contrastAlpha(int alpha);
void applyContrast(unsigned char* image);
// Adds the image shifted by half a tile in both directions, so it repeats
// without seams; scratch is overwritten.
void foldHalfTile(unsigned char* image, unsigned char* scratch);
// The whole image; draws 87040 numbers from the shared generator.
void generateCloudImage(unsigned char* image, unsigned char* scratch);
