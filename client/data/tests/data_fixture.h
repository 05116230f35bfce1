// Points the user's folders at a fresh temporary folder for each test.
#pragma once

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

class DataFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (dir.path() + "/etc").c_str(), 1);
    }
    std::string data_dir() const { return dir.path() + "/data/tarnvale/Data"; }
    tv::test::TempDir dir;
};
