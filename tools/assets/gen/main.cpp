// Writes every picture, the font and the sounds of the game:
//   vextorm_assets OUT_DIR EMOJI_FONT CONSOLE_FONT [MANIFEST]
// OUT_DIR receives gfx/ and sfx/. The same inputs give the same bytes every time.
// The icon for desktop menus, at 16 to 512 pixels, into DIR:
//   vextorm_assets --icons DIR     (and vextorm.ico, for Windows)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets.h"

void save_or_die(const Canvas& cv, const std::string& path)
{
    if (!cv.save_png(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

static void make_dir(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            std::exit(1);
        }
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        SetTraceLogLevel(LOG_WARNING);
        make_dir(argv[2]);
        make_icons(argv[2]);
        return 0;
    }
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s OUT_DIR EMOJI_FONT CONSOLE_FONT [MANIFEST]\n       %s --icons DIR\n", argv[0],
                     argv[0]);
        return 2;
    }
    SetTraceLogLevel(LOG_WARNING);
    std::string out = argv[1], gfx = out + "/gfx", sfx = out + "/sfx";
    make_dir(out);
    make_dir(gfx);
    make_dir(sfx);

    ConsoleFont font(argv[3]);
    EmojiFont emoji(argv[2]);
    FILE* manifest = nullptr;
    if (argc == 5 && !(manifest = std::fopen(argv[4], "w"))) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }

    make_text_font(font, gfx);
    make_thoughts(emoji, gfx, manifest);
    make_ground(gfx);
    make_people(gfx);
    make_powers(gfx);
    make_screens(font, emoji, gfx);
    make_window_icons(gfx);
    make_sounds(sfx);
    if (manifest) std::fclose(manifest);
    return 0;
}
