// What keeping a round's replay costs between the round end and the next title:
// the desktop's replay_keep, which writes the file (not synced) and prunes replays/
// to the best and the 20 most recent, against the same write synced, side by side
// in one run, in a scratch directory holding a record and 21 earlier replays.
// Run by hand or from tests/soak/replay_figures.sh; not a test.
//
//   replay_keep_bench FILE.vxr [ROUNDS]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/sys.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.2f ms, worst %.2f ms over %zu\n", what, ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    std::vector<unsigned char> bytes;
    if (FILE *f = std::fopen(argv[1], "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    char dir[] = "/var/tmp/vextorm_keep_XXXXXX";
    if (bytes.empty() || mkdtemp(dir) == nullptr || chdir(dir) != 0) return 2;
    std::fclose(std::fopen("user.dat", "wb"));
    mkdir("replays", 0755);
    for (int i = 0; i < 21; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "replays/20200101-0000%02d-%d.vxr", i, 1000 + i);
        FILE *f = std::fopen(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<double> kept, synced;
    for (int i = 0; i < rounds; i++) {
        auto t = std::chrono::steady_clock::now();
        if (!replay_keep(bytes.data(), static_cast<long>(bytes.size()), 500 + i, true, replay_judge())) return 1;
        kept.push_back(ms_since(t));
        t = std::chrono::steady_clock::now();
        if (!save_file("replays/synced.vxr", bytes.data(), static_cast<int>(bytes.size()), true)) return 1;
        synced.push_back(ms_since(t));
    }
    std::printf("a replay of %zu bytes, %s\n", bytes.size(), dir);
    report("kept as the game keeps it (written, not synced, replays/ pruned)", kept);
    report("the same file written and synced", synced);
    return std::system((std::string("rm -rf ") + dir).c_str()) == 0 ? 0 : 1;
}
