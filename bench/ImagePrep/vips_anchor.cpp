// vips_anchor IN OUTDIR
//     libvips in one process, as the anchor of the image-preparation
//     benchmark: decodes IN once (shrinking while loading where the format
//     allows, upright), writes OUTDIR/full.jpg (2560 px, Q88) and, from that
//     bitmap, OUTDIR/thumb.jpg (480 px, Q75), both without metadata.

#include <vips/vips.h>

#include <cstdio>
#include <string>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "vips_anchor: %s: %s\n", what, vips_error_buffer());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (VIPS_INIT(argv[0]))
        return fail("init");
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[2];
    VipsImage *shrunk = nullptr;
    VipsImage *thumb = nullptr;
    if (vips_thumbnail(argv[1], &shrunk, 2560, nullptr))
        return fail("decode");
    // Held in memory, so that the second size does not decode the file again.
    VipsImage *full = vips_image_copy_memory(shrunk);
    g_object_unref(shrunk);
    if (!full)
        return fail("decode");
    int rc = 0;
    if (vips_thumbnail_image(full, &thumb, 480, nullptr))
        rc = fail("reduce");
    else if (vips_jpegsave(full, (out + "/full.jpg").c_str(), "Q", 88, "strip", TRUE, nullptr)
             || vips_jpegsave(thumb, (out + "/thumb.jpg").c_str(), "Q", 75, "strip", TRUE, nullptr))
        rc = fail("encode");
    if (thumb)
        g_object_unref(thumb);
    g_object_unref(full);
    vips_shutdown();
    return rc;
}
