/*
 * Points the process-wide paths and settings at a unique directory, so a test creates one before
 * it touches either.
 */
#pragma once
// A fresh home folder for one test, removed afterwards; the settings store is reloaded from it.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/Defaults.h"
#include "foundation/Paths.h"

class TempHome {
public:
    TempHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "folia-test-XXXXXX").string();
        // Writes the generated name over the X's in tmpl, hence the mutable string.
        char* made = mkdtemp(tmpl.data());
        dir_ = made ? std::filesystem::path(made) : std::filesystem::path(tmpl);
        fnd::Paths::setHome(dir_);
        // Must follow setHome(), or the settings would be reloaded from the previous home.
        fnd::Defaults::resetStandard();
    }
    ~TempHome() {
        fnd::Defaults::resetStandard();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};
