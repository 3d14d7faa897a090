#pragma once
// A throwaway PostgreSQL from Debian's binaries: initdb and pg_ctl in a temporary folder
// (as the unprivileged user "nobody" when the tests run as root, which PostgreSQL refuses
// to be), reached over a Unix socket in that folder, so no port is taken. Each test asks
// for a fresh database in it.
//
// Absent binaries skip the test, naming the package; with THARNVALE_REQUIRE_POSTGRES set
// (CI sets it) they fail it instead, so CI proves the real database.

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::testing {

class PostgresCluster {
public:
    // The cluster of this test process, started on first use; null with *why when it cannot be.
    static PostgresCluster* Shared(std::string* why) {
        static std::string reason;
        static std::unique_ptr<PostgresCluster> cluster = Start(&reason);
        *why = reason;
        return cluster.get();
    }
    ~PostgresCluster() {
        Run(Bin("pg_ctl") + " -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A connection string to a new, empty database; a failure to make it is written to
    // stderr, and connecting then fails naming the missing database.
    std::string FreshDatabase() {
        const std::string name = "t" + std::to_string(++databases_);
        PGconn* admin = PQconnectdb(Conninfo("postgres").c_str());
        PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "CREATE DATABASE %s: %s", name.c_str(), PQerrorMessage(admin));
        PQclear(r);
        PQfinish(admin);
        return Conninfo(name);
    }
    std::string Conninfo(const std::string& database) const {
        return "host=" + dir_ + " port=5432 user=tharnvale dbname=" + database;
    }

private:
    static std::string FindBinDir() {
        if (FILE* p = popen("pg_config --bindir 2>/dev/null", "r")) {
            char line[512] = {};
            const bool got = std::fgets(line, sizeof line, p) != nullptr;
            pclose(p);
            std::string dir = got ? line : "";
            while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
            if (!dir.empty() && std::filesystem::exists(dir + "/initdb")) return dir;
        }
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
                return (entry.path() / "bin").string();
        return {};
    }

    static std::unique_ptr<PostgresCluster> Start(std::string* why) {
        auto cluster = std::unique_ptr<PostgresCluster>(new PostgresCluster());
        cluster->bin_ = FindBinDir();
        if (cluster->bin_.empty()) {
            *why = "PostgreSQL's initdb and pg_ctl were not found (Debian package postgresql)";
            return nullptr;
        }
        char pattern[] = "/tmp/tharnvale-pg-XXXXXX";
        if (!mkdtemp(pattern)) {
            *why = "no temporary folder for PostgreSQL";
            return nullptr;
        }
        cluster->dir_ = pattern;
        if (geteuid() == 0) {
            cluster->as_ = "runuser -u nobody -- ";
            Run("chown nobody " + cluster->dir_);
        }
        const std::string log = cluster->dir_ + "/setup.log";
        if (!cluster->Run(cluster->Bin("initdb") + " -D " + cluster->dir_ +
                          "/data -A trust -U tharnvale -E UTF8 --no-sync > " + log + " 2>&1") ||
            !cluster->Run(cluster->Bin("pg_ctl") + " -D " + cluster->dir_ + "/data -l " +
                          cluster->dir_ + "/server.log -w -o \"-k " + cluster->dir_ +
                          " -p 5432 -c listen_addresses='' -c fsync=off\" start >> " + log +
                          " 2>&1")) {
            *why = "PostgreSQL did not start (see " + log + ")";
            cluster->dir_.clear();  // kept for its logs
            return nullptr;
        }
        return cluster;
    }

    PostgresCluster() = default;
    std::string Bin(const std::string& tool) const { return as_ + bin_ + "/" + tool; }
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::string bin_, dir_, as_;
    int databases_ = 0;
};

// Skips the test (or fails it where PostgreSQL is required) when there is no cluster; for
// tests, which include gtest themselves.
#define THARNVALE_NEED_POSTGRES(cluster)                                      \
    do {                                                                      \
        std::string thv_why;                                                  \
        cluster = ::engine::testing::PostgresCluster::Shared(&thv_why);       \
        if (!cluster) {                                                       \
            if (std::getenv("THARNVALE_REQUIRE_POSTGRES")) FAIL() << thv_why; \
            GTEST_SKIP() << thv_why;                                          \
        }                                                                     \
    } while (false)

}  // namespace engine::testing
