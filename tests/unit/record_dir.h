// A fixture that runs each test in a fresh empty working directory, where the
// game reads and writes user.dat, and puts the old working directory back after.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_assets.h"
#include "test_support.h"

class RecordDirTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        old_cwd_ = std::filesystem::current_path();
        dir_ = td::make_scratch_dir("vextorm_record");
        std::filesystem::current_path(dir_);
    }

    void TearDown() override
    {
        std::filesystem::current_path(old_cwd_);
        td::remove_tree(dir_);
        if (std::filesystem::exists(dir_)) ADD_FAILURE() << "could not remove " << dir_;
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

    static void set_entry(const char *initials, int value)
    {
        std::memcpy(hi_score.initials, initials, 3);
        score = value;
    }

    // The names in a directory (the working directory by default), sorted.
    static std::vector<std::string> entries(const char *dir = ".")
    {
        std::vector<std::string> out;
        std::error_code ignored;
        for (const auto &e : std::filesystem::directory_iterator(dir, ignored))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static bool exists(const char *name) { return std::filesystem::exists(name); }

    std::string dir_;

private:
    std::filesystem::path old_cwd_;
};
