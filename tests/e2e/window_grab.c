/* Screenshots of one X window as binary PPM, and the few measurements the
 * end-to-end scripts make on them. Coordinates have their origin at the
 * window's top left.
 *   window_grab grab <window-id> <out.ppm>
 *   window_grab max  <file.ppm> x0 y0 x1 y1    brightest min(r, g, b)
 *   window_grab mean <file.ppm> x0 y0 x1 y1    mean of (r + g + b) / 3
 *   window_grab diff <a.ppm> <b.ppm> x0 y0 x1 y1  pixels differing by > 24
 *   window_grab slide <a.ppm> <b.ppm> x0 y0 x1 y1  the fewest differing
 *       pixels over every vertical shift of b by up to 120 rows: small when
 *       b is a moved straight up or down, large when the view turned
 * Rectangles are inclusive and clipped to the image. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    int width, height;
    unsigned char* rgb;
} Image;

static int grab(const char* id, const char* out) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return fprintf(stderr, "no display\n"), 1;
    Window window = (Window)strtoul(id, NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    /* Read the window's area of the screen: its own contents need not be
     * readable on every server. */
    Window root = DefaultRootWindow(display), child;
    int left = 0, top = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
    XImage* image = XGetImage(display, root, left, top, (unsigned)attributes.width,
                              (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (!image) return fprintf(stderr, "XGetImage failed\n"), 1;
    FILE* f = fopen(out, "wb");
    if (!f) return 1;
    fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)((p & image->red_mask) >> 16),
                                    (unsigned char)((p & image->green_mask) >> 8),
                                    (unsigned char)(p & image->blue_mask)};
            fwrite(rgb, 1, 3, f);
        }
    }
    fclose(f);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}

static int load(const char* path, Image* image) {
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    int maxValue = 0;
    if (fscanf(f, "P6 %d %d %d", &image->width, &image->height, &maxValue) != 3 ||
        image->width <= 0 || image->height <= 0 || image->width > 8192 || image->height > 8192 ||
        maxValue != 255 || fgetc(f) == EOF) {
        fclose(f);
        return 0;
    }
    size_t size = (size_t)image->width * (size_t)image->height * 3;
    image->rgb = malloc(size);
    int ok = image->rgb && fread(image->rgb, 1, size, f) == size;
    fclose(f);
    return ok;
}

static void clip(const Image* image, int r[4]) {
    if (r[0] < 0) r[0] = 0;
    if (r[1] < 0) r[1] = 0;
    if (r[2] >= image->width) r[2] = image->width - 1;
    if (r[3] >= image->height) r[3] = image->height - 1;
}

static const unsigned char* at(const Image* image, int x, int y) {
    return image->rgb + ((size_t)y * (size_t)image->width + (size_t)x) * 3;
}

static long differingPixels(const Image* a, const Image* b, const int r[4], int shift) {
    long differing = 0;
    for (int y = r[1]; y <= r[3]; ++y) {
        int yb = y + shift;
        if (yb < 0 || yb >= b->height) {
            differing += r[2] - r[0] + 1;
            continue;
        }
        for (int x = r[0]; x <= r[2]; ++x) {
            const unsigned char* p = at(a, x, y);
            const unsigned char* q = at(b, x, yb);
            for (int c = 0; c < 3; ++c)
                if (abs(p[c] - q[c]) > 24) {
                    ++differing;
                    break;
                }
        }
    }
    return differing;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "grab") == 0) return grab(argv[2], argv[3]);
    int files =
        (argc > 1 && (strcmp(argv[1], "diff") == 0 || strcmp(argv[1], "slide") == 0)) ? 2 : 1;
    if (argc != 2 + files + 4) return fprintf(stderr, "usage: see the source\n"), 2;
    Image a = {0}, b = {0};
    if (!load(argv[2], &a) || (files == 2 && !load(argv[3], &b)))
        return fprintf(stderr, "cannot read the image\n"), 1;
    int r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = atoi(argv[2 + files + i]);
    clip(&a, r);
    if (files == 2 && (a.width != b.width || a.height != b.height))
        return fprintf(stderr, "images differ in size\n"), 1;
    if (strcmp(argv[1], "slide") == 0) {
        long fewest = -1;
        for (int shift = -120; shift <= 120; ++shift) {
            long n = differingPixels(&a, &b, r, shift);
            if (fewest < 0 || n < fewest) fewest = n;
        }
        printf("%ld\n", fewest);
        return 0;
    }
    if (strcmp(argv[1], "diff") == 0) {
        printf("%ld\n", differingPixels(&a, &b, r, 0));
        return 0;
    }
    long count = 0, sum = 0, best = 0;
    for (int y = r[1]; y <= r[3]; ++y) {
        for (int x = r[0]; x <= r[2]; ++x) {
            const unsigned char* p = at(&a, x, y);
            int lowest = p[0] < p[1] ? p[0] : p[1];
            if (p[2] < lowest) lowest = p[2];
            if (lowest > best) best = lowest;
            sum += (p[0] + p[1] + p[2]) / 3;
            ++count;
        }
    }
    if (strcmp(argv[1], "max") == 0)
        printf("%ld\n", best);
    else
        printf("%ld\n", count ? sum / count : 0);
    return 0;
}
