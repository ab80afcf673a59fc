// A fixture that runs each test in a fresh empty working directory, where the
// game reads and writes user.dat, and puts the old working directory back after.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

class RecordDirTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        char name[] = "/tmp/vextorm_record_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }

    void TearDown() override
    {
        if (chdir(old_cwd_) != 0) std::abort();
        const std::string rm = "rm -rf '" + dir_ + "'";
        if (std::system(rm.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
    }

    static void put_file(const char *name, const std::vector<unsigned char> &bytes)
    {
        FILE *f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }

    // Every byte of the file; empty when it does not exist.
    static std::vector<unsigned char> file_bytes(const char *name)
    {
        std::vector<unsigned char> out;
        FILE *f = std::fopen(name, "rb");
        if (f == nullptr) return out;
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) out.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return out;
    }

    static bool exists(const char *name) { return access(name, F_OK) == 0; }

    std::string dir_;

private:
    char old_cwd_[PATH_MAX];
};
