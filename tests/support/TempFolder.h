// A fresh folder per test, removed afterwards with all it holds.
#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

// Gives each test its own scratch folder through a member, with helpers that build paths in it,
// read and write files and list what is there.
class TempFolderTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    static void WriteText(const std::string& path, const std::string& text)
    {
        testsupport::WriteFileBytes(path, text);
    }
    static std::string ReadText(const std::string& path) { return testsupport::ReadFileBytes(path); }
    // Names of direct children only, folders included; subfolders are not entered.
    std::set<std::string> Entries() const
    {
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            found.insert(e.path().filename().string());
        return found;
    }

    // Must stay declared before m_dir, which is initialised from its path.
    testsupport::TempDir m_temp;
    std::filesystem::path m_dir { m_temp.Path() };
};
