#pragma once
// A fresh home folder per test, the settings store of that home and a manual clock; a raw SQL view of
// the store's database file for checking what the store wrote and for building older layouts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/ScopedLogSink.h"
#include "store/data.h"

using Row = std::vector<std::optional<std::string>>;

class StoreTestHome : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/folia-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        fnd::Paths::setHome(home_);
        fnd::Defaults::resetStandard();
    }

    void TearDown() override {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    std::filesystem::path dbPath() const { return fnd::Paths::documents() / "bookmark.sqlite3"; }
    std::filesystem::path downloads() const { return fnd::Paths::documents() / "Foliadownloads"; }

    // Runs statements straight on the database file, outside the store.
    void exec(const std::string& sql) {
        std::filesystem::create_directories(fnd::Paths::documents());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
    }

    // Every row of a query, NULL as an absent value and every other value as its text.
    std::vector<Row> query(const std::string& sql) {
        std::vector<Row> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << dbPath();
            return rows;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        }
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                    row.push_back(std::nullopt);
                } else {
                    row.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
                }
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    // Makes the database file impossible to open: a folder stands in its place.
    void blockDatabase() { std::filesystem::create_directories(dbPath()); }

    void writeFile(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(fnd::Paths::atomicWrite(path, "x"));
    }

    fnd::ManualClockScope clock_{1766016000.25};
    std::vector<std::string> log_;
    fnd::ScopedLogSink logSink_{[this](fnd::LogLevel, std::string_view line) { log_.emplace_back(line); }};
    std::filesystem::path home_;
    data store_;
};
