/*
 * Checks that stored values reach the SQLite database file itself, both when a checkpoint is asked
 * for directly and when a scene load brings one about. Reading through the store would not show
 * this, as SQLite also answers from its write-ahead log, so the helpers open the file separately.
 * Where a worker may do the copying the tests poll the file; where it is done at once they read it
 * a single time.
 */
#include "engine/EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using testing_support::TempDir;

// A key's value in the database file alone, its write-ahead log left aside: what checkpoints copied.
std::string inDatabaseFile(const std::filesystem::path& file, const std::string& key)
{
    // Also the answer when the file cannot be opened, the table is missing or the key has no row,
    // so a caller that polls simply tries again.
    std::string value = "absent";
    sqlite3* db = nullptr;
    // With immutable set, SQLite takes no locks and ignores the log. The option is honoured only
    // because SQLITE_OPEN_URI is passed as well.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                // Copied into the string here, since finalizing the statement frees the text.
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        }
        sqlite3_finalize(statement);
    }
    // A failed open can still leave a handle to close, and closing null is harmless.
    sqlite3_close(db);
    return value;
}

// Waits up to five seconds for the key to read so in the database file; what it last read.
std::string awaitInDatabaseFile(const std::filesystem::path& file, const std::string& key, const std::string& wanted)
{
    // The steady clock keeps the limit true even if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string value = inDatabaseFile(file, key);
    while (value != wanted && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        value = inDatabaseFile(file, key);
    }
    return value;
}

TEST(StoreCheckpointInBackground, WritesWhatWaitsAndTheLogReachesTheDatabaseFile)
{
    struct Case {
        const char* name;
        bool worker;
    };
    const Case cases[] = {{"with the checkpoint worker", true}, {"without it, at once", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the second cannot find the values of the first. Declared
        // before the store, it is also destroyed after it.
        TempDir dir;
        eng::Log log;
        log.setEcho(false);
        eng::StoreSettings settings = eng::defaultStoreSettings();
        settings.backgroundCheckpoints = c.worker;
        eng::Store store(dir.path(), log, settings);
        store.setInt("UserCash", 500);
        // Leaves one value committed and the next one waiting, so the checkpoint has to deal with
        // both.
        store.commit();
        store.setInt("totalLevels", 3);
        ASSERT_TRUE(store.hasPending());
        store.checkpointInBackground();
        EXPECT_FALSE(store.hasPending()) << "what waited was written before the checkpoint";
        if (c.worker) {
            EXPECT_EQ(awaitInDatabaseFile(store.file(), "totalLevels", "3"), "3");
        } else {
            EXPECT_EQ(inDatabaseFile(store.file(), "totalLevels"), "3");
        }
        // Needs no wait: this commit came before the one that wrote totalLevels, so a checkpoint
        // that copied the later one has copied it too.
        EXPECT_EQ(inDatabaseFile(store.file(), "UserCash"), "500");
        EXPECT_EQ(store.getInt("totalLevels"), 3);
    }
}

class SceneLoadCheckpoint : public testing_support::EngineTest {};

TEST_F(SceneLoadCheckpoint, ProgressSetBeforeASceneLoadReachesTheDatabaseFile)
{
    engine->store().setInt("UserCash", 1500);
    ASSERT_TRUE(engine->loadSceneNow("Alpha"));
    // The test never commits this value itself; the load has to write it.
    EXPECT_FALSE(engine->store().hasPending());
    EXPECT_EQ(awaitInDatabaseFile(engine->store().file(), "UserCash", "1500"), "1500");
    // And again at the next load, from a frame's commit.
    engine->store().setInt("UserCash", 2000);
    // This time the value is committed before the load, which must still get the log copied into
    // the file.
    frames(1);
    ASSERT_TRUE(engine->loadSceneNow("Beta"));
    EXPECT_EQ(awaitInDatabaseFile(engine->store().file(), "UserCash", "2000"), "2000");
}

} // namespace
