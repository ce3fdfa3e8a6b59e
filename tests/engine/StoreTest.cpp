/*
 * Tests a key-value store of ints and floats that is backed by an SQLite file. Each test gets a
 * new temporary folder and a log whose lines are counted as part of the expected behaviour. Values
 * go in through the setters and are then checked three ways: by the store's own reads, by a second
 * SQLite connection that sees only what is committed, and by opening the folder again. Later tests
 * damage the files, hold the file's lock, or fork a process that ends without closing its store.
 */
#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using eng::Store;

// The type is named explicitly, so no conversion picks the variant's alternative. An int 0 and a
// float 0 therefore compare unequal.
Store::Value intValue(int value) { return Store::Value(std::in_place_type<int>, value); }
Store::Value floatValue(float value) { return Store::Value(std::in_place_type<float>, value); }

// Gives an empty string when the file cannot be opened, so it can be called for a log that may not
// exist.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the old content. The temporary stream closes at the end of the statement, so the bytes
// are in the file on return.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Extends the file name itself, as in "progress.db" to "progress.db-wal"; the path's / operator
// would add a folder level.
fs::path withSuffix(const fs::path& path, const std::string& suffix) { return fs::path(path.string() + suffix); }

// A second connection to the store's file, as another process would have.
class SqliteFile {
public:
    // Without the create flag a missing file is an error, not a new empty database. The failure is
    // non-fatal because a fatal assertion cannot be used in a constructor.
    explicit SqliteFile(const fs::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
        }
    }
    // Closing rolls back an open transaction, which is how the lock test lets go of its lock.
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // The first column of every row, as text.
    std::vector<std::string> rows(const char* sql)
    {
        std::vector<std::string> result;
        sqlite3_stmt* statement = nullptr;
        // An error becomes a row, so a comparison with the expected rows fails and prints SQLite's
        // message. The statement stays null then, the loop is skipped, and the code remains
        // SQLITE_DONE, so the error is not added twice.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            result.push_back(std::string("error: ") + sqlite3_errmsg(db_));
        }
        int code = SQLITE_DONE;
        while (statement && (code = sqlite3_step(statement)) == SQLITE_ROW) {
            // The text belongs to the statement and lasts only until the next step, so it is
            // copied at once. Numbers arrive converted: a real 3.5 reads as "3.5".
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        if (code != SQLITE_DONE) {
            result.push_back(std::string("error: ") + sqlite3_errmsg(db_));
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so after the call the pattern holds the
        // folder's real name.
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_.setEcho(false);
    }
    // Runs after the test body, when its local stores and connections are already closed.
    void TearDown() override { fs::remove_all(dir_); }

    // The store is given only the folder and chooses this file name itself.
    fs::path file() const { return dir_ / "progress.db"; }

    fs::path dir_;
    eng::Log log_;
};

// The type is part of what a key holds: asking for the other type gives the caller's default, not
// a converted number. Keys differ by case.
TEST_F(StoreTest, ReadsGiveTheDefaultForAbsentKeysAndForTheOtherType)
{
    Store store(dir_, log_);
    store.setInt("coins", 42);
    store.setFloat("best time", 12.5f);

    EXPECT_EQ(store.getInt("coins", 7), 42);
    EXPECT_EQ(store.getFloat("coins", 1.5f), 1.5f);
    EXPECT_EQ(store.getFloat("best time", 3.0f), 12.5f);
    EXPECT_EQ(store.getInt("best time", 9), 9);
    EXPECT_EQ(store.getInt("Coins", -1), -1);
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);

    EXPECT_TRUE(store.hasKey("coins"));
    EXPECT_TRUE(store.hasKey("best time"));
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_EQ(store.read("coins"), intValue(42));
    EXPECT_EQ(store.read("best time"), floatValue(12.5f));
    EXPECT_EQ(store.read("missing"), std::nullopt);

    // A key holds one value, so setting a float replaces the int, and the int read falls back to
    // its default.
    store.setFloat("coins", 0.5f);
    EXPECT_EQ(store.getInt("coins", -1), -1);
    EXPECT_EQ(store.read("coins"), floatValue(0.5f));
}

TEST_F(StoreTest, EveryValueAndKeyComesBackExactlyAfterReopen)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The numbers lie at the edges of both types. The keys must be handled as data with a length:
    // the one with a zero byte is built with its size, 10, since a plain literal would end after
    // "nul".
    const std::vector<std::pair<std::string, Store::Value>> cases = {
        {"int max", intValue(std::numeric_limits<int>::max())},
        {"int min", intValue(std::numeric_limits<int>::min())},
        {"zero", intValue(0)},
        {"minus one", intValue(-1)},
        {"tenth", floatValue(0.1f)},
        {"negative zero", floatValue(-0.0f)},
        {"infinity", floatValue(inf)},
        {"minus infinity", floatValue(-inf)},
        {"not a number", floatValue(std::numeric_limits<float>::quiet_NaN())},
        {"smallest", floatValue(std::numeric_limits<float>::denorm_min())},
        {"largest", floatValue(std::numeric_limits<float>::max())},
        {"lowest", floatValue(std::numeric_limits<float>::lowest())},
        {"", intValue(5)},
        {"Level", intValue(1)},
        {"level", intValue(2)},
        {"'); DROP TABLE kv; --", intValue(3)},
        {std::string("nul\0inside", 10), intValue(4)},
        {"\xc3\xbc\xc3\xb1\xc3\xaf \xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", intValue(6)},
        {std::string(2000, 'k'), floatValue(7.25f)},
    };
    {
        // There is no commit here, so closing the store has to write the values.
        Store store(dir_, log_);
        for (const auto& [key, value] : cases) {
            if (const int* i = std::get_if<int>(&value)) {
                store.setInt(key, *i);
            } else {
                store.setFloat(key, std::get<float>(value));
            }
        }
    }
    // SQLite removes the log when the last connection closes normally, so its absence shows that
    // the values are in the database file.
    EXPECT_FALSE(fs::exists(withSuffix(file(), "-wal")));

    Store store(dir_, log_);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE("key '" + key + "'");
        std::optional<Store::Value> stored = store.read(key);
        ASSERT_TRUE(stored.has_value());
        // Fatal, because std::get below would throw on a value of the other type.
        ASSERT_EQ(stored->index(), value.index());
        if (const float* f = std::get_if<float>(&value)) {
            float back = std::get<float>(*stored);
            // NaN is unequal to itself, so only its being NaN is checked. Other floats are
            // compared by their bits, because -0.0f == 0.0f would hide a lost sign.
            if (std::isnan(*f)) {
                EXPECT_TRUE(std::isnan(back));
            } else {
                EXPECT_EQ(std::memcmp(&back, f, sizeof back), 0) << back << " != " << *f;
            }
        } else {
            EXPECT_EQ(*stored, value);
        }
    }
    // Only "Level" and "level" were stored, so a lookup that ignored case would find one of them
    // here.
    EXPECT_EQ(store.read("LEVEL"), std::nullopt);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(StoreTest, WritesAreSeenAtOnceAndReachTheFileTogetherAtCommit)
{
    Store store(dir_, log_);
    // Opened beside the live store, this connection sees only committed data.
    SqliteFile other(file());
    for (int i = 0; i < 8; ++i) {
        store.setInt("key " + std::to_string(i), i);
        EXPECT_EQ(store.getInt("key " + std::to_string(i), -1), i);
    }
    // The count succeeds with 0: the table already exists, but the eight writes are still visible
    // only through the store.
    EXPECT_EQ(other.rows("SELECT count(*) FROM kv"), std::vector<std::string>{"0"});

    store.commit();
    EXPECT_EQ(other.rows("SELECT count(*) FROM kv"), std::vector<std::string>{"8"});

    store.setFloat("key 3", 3.5f);
    // Until the commit the file keeps the int 3 from the loop, while the store already holds 3.5.
    EXPECT_EQ(other.rows("SELECT value FROM kv WHERE key = 'key 3'"), std::vector<std::string>{"3"});
    store.commit();
    EXPECT_EQ(other.rows("SELECT value FROM kv WHERE key = 'key 3'"), std::vector<std::string>{"3.5"});
}

// A write counts as a change when the type or the bits differ. NaN over NaN is therefore no
// change, while -0.0f over 0.0f and 0.0f over int 0 are.
TEST_F(StoreTest, WriteOfTheHeldValueChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Store::Value held;
        Store::Value written;
        bool changes;
    };
    const Case cases[] = {
        {"same int", intValue(7), intValue(7), false},
        {"other int", intValue(7), intValue(8), true},
        {"same float", floatValue(2.5f), floatValue(2.5f), false},
        {"same NaN", floatValue(nan), floatValue(nan), false},
        {"negative zero after zero", floatValue(0.0f), floatValue(-0.0f), true},
        {"float after the same int", intValue(0), floatValue(0.0f), true},
    };
    Store store(dir_, log_);
    auto set = [&](const std::string& key, const Store::Value& value) {
        if (const int* i = std::get_if<int>(&value)) {
            store.setInt(key, *i);
        } else {
            store.setFloat(key, std::get<float>(value));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.name, c.held);
        // Puts the held value in the file first, so the count taken below grows only through the
        // second write. Each case uses its own name as key and cannot affect the others.
        store.commit();
        ASSERT_FALSE(store.hasPending());
        const std::uint64_t writes = store.fileWrites();
        set(c.name, c.written);
        EXPECT_EQ(store.hasPending(), c.changes);
        store.commit();
        // A commit with nothing to write must leave the count as it was.
        EXPECT_EQ(store.fileWrites(), writes + (c.changes ? 1u : 0u));
        // Only the types are compared, since a NaN would never equal itself.
        EXPECT_EQ(store.read(c.name)->index(), c.written.index());
    }
}

TEST_F(StoreTest, StreamingKeysWaitButAnyOtherChangeIsWrittenInItsFrame)
{
    eng::StoreSettings settings = eng::defaultStoreSettings();
    // Small values keep the run short enough to follow by hand; the counts expected below depend
    // on both.
    settings.streamingRun = 3;
    settings.streamingDelay = 10;
    {
        Store store(dir_, log_, settings);
        SqliteFile other(file());
        // Tells a key with no row apart from one with a value, which also keeps rows[0] from being
        // read on an empty result.
        auto inFile = [&](const char* sql) {
            const std::vector<std::string> rows = other.rows(sql);
            return rows.empty() ? std::string("absent") : rows[0];
        };
        // "Time" every frame and "BusSpeed" in all but every sixth, as physics steps at 50 Hz give.
        int frame = 0;
        int held = 0;
        int longestHeld = 0;
        auto play = [&](int frames) {
            for (int i = 0; i < frames; ++i, ++frame) {
                store.setFloat("Time", static_cast<float>(frame));
                // Frames 5, 11, 17 and so on leave the key out. Such a one-frame gap must not make
                // its next change count as an ordinary one, or the waits measured below would be
                // cut short.
                if (frame % 6 != 5) {
                    store.setFloat("BusSpeed", static_cast<float>(frame) * 0.5f);
                }
                store.commit();
                // Counts the commits in a row that left something waiting; a commit that writes
                // everything sets it back to 0.
                held = store.hasPending() ? held + 1 : 0;
                longestHeld = std::max(longestHeld, held);
            }
        };
        play(3);
        // Frames 0 and 1 have been written and frame 2 is held, so the file shows 1.0 and not 2.0.
        EXPECT_EQ(inFile("SELECT value FROM kv WHERE key = 'Time'"), "1.0") << "the first frames of a run are written";
        EXPECT_TRUE(store.hasPending());
        const std::uint64_t writes = store.fileWrites();
        play(30);
        EXPECT_EQ(longestHeld, 10) << "changes wait ten frames at most";
        // Frames 2 to 11 are held and written with frame 12; frames 13 to 22 are held and written
        // with frame 23. Frames 24 to 32 are still waiting, which gives two writes.
        EXPECT_EQ(store.fileWrites(), writes + 2);

        store.setInt("UserCash", 500);
        store.commit();
        EXPECT_EQ(inFile("SELECT value FROM kv WHERE key = 'UserCash'"), "500");
        // The last frame played is 32, so the file must now show 32.0, although the wait of ten
        // frames was not over.
        EXPECT_EQ(inFile("SELECT value FROM kv WHERE key = 'Time'"), std::to_string(frame - 1) + ".0")
            << "the held changes go with it";

        play(4);
        EXPECT_TRUE(store.hasPending());
        store.checkpoint();
        EXPECT_FALSE(store.hasPending()) << "a checkpoint writes what is held";
        play(4);
        EXPECT_TRUE(store.hasPending());
    }
    Store store(dir_, log_, settings);
    // 3 + 30 + 4 + 4 frames were played, numbered from 0, so the last value set is 40.
    EXPECT_EQ(store.getFloat("Time"), 40.0f) << "closing writes what is held";
    // The message is evaluated only when the check fails, so the first line is not read from an
    // empty list.
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
}

TEST_F(StoreTest, DeleteAllReachesTheFileWithTheWritesAfterIt)
{
    {
        Store store(dir_, log_);
        store.setInt("a", 1);
        store.setFloat("b", 2.0f);
        store.commit();
        // Set but not committed, so deleteAll has to drop waiting writes as well as the rows
        // already in the file.
        store.setInt("written this frame", 4);
        store.deleteAll();
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_FALSE(store.hasKey("written this frame"));
        // Set after the deletion and written by closing, so it must survive. The order of the two
        // has to be kept in the file.
        store.setInt("c", 3);
    }
    {
        Store store(dir_, log_);
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_FALSE(store.hasKey("written this frame"));
        EXPECT_EQ(store.getInt("c"), 3);
        // Here no write follows, so the deletion alone must be enough for closing to change the
        // file.
        store.deleteAll();
    }
    Store store(dir_, log_);
    EXPECT_FALSE(store.hasKey("c"));
    SqliteFile other(file());
    EXPECT_EQ(other.rows("SELECT count(*) FROM kv"), std::vector<std::string>{"0"});
}

TEST_F(StoreTest, WriteAheadLogStaysBoundedAndCheckpointCopiesItIntoTheDatabase)
{
    // The database file alone, without its log, as a copy elsewhere.
    const fs::path copy = dir_ / "copy.db";
    auto framesInDatabaseFile = [&] {
        fs::copy_file(file(), copy, fs::copy_options::overwrite_existing);
        // Closed at the end of the lambda, before the next pass copies over the same file.
        SqliteFile alone(copy);
        return alone.rows("SELECT value FROM kv WHERE key = 'frame'");
    };

    // Both passes use the same folder, so the second one opens the database that the first one
    // left.
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "checkpoints on the worker" : "checkpoints on the frame");
        eng::StoreSettings settings = eng::defaultStoreSettings();
        settings.backgroundCheckpoints = background;
        Store store(dir_, log_, settings);
        // The frame's limit: twice the checkpoint size, and one frame's pages.
        const uintmax_t bound = (2u * static_cast<uintmax_t>(settings.checkpointPages) + 8u) * (4096u + 24u);
        // Largest log size seen after a commit. With checkpointPages at 100, for example, the
        // bound would be 208 * 4120 = 856960 bytes.
        uintmax_t peak = 0;
        constexpr int frames = 3000;
        for (int frame = 0; frame < frames; ++frame) {
            // The value differs in every frame, so there is always something new to log.
            store.setInt("frame", frame);
            store.setFloat("Time", static_cast<float>(frame) / 60.0f);
            store.commit();
            peak = std::max(peak, fs::file_size(withSuffix(file(), "-wal")));
        }
        EXPECT_LE(peak, bound);
        // The last frames may wait for the worker's checkpoint.
        for (int wait = 0; store.hasPending() && wait < 2000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            store.commit();
        }
        EXPECT_FALSE(store.hasPending());
        store.checkpoint();
        // The copy has no log beside it, so the last frame, 2999, can only be found if the
        // checkpoint moved it into the database file.
        EXPECT_EQ(framesInDatabaseFile(), std::vector<std::string>{std::to_string(frames - 1)});
        SqliteFile other(file());
        EXPECT_EQ(other.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
}

TEST_F(StoreTest, CommitThatFindsTheFileLockedKeepsItsWritesForTheNextFrame)
{
    Store store(dir_, log_);
    {
        SqliteFile other(file());
        // Takes the write lock and holds it until this connection closes. An empty result means
        // the statement gave neither rows nor an error.
        ASSERT_TRUE(other.rows("BEGIN IMMEDIATE").empty());
        store.setInt("a", 1);
        store.commit();
        store.setInt("b", 2);
        store.commit();
        // Two commits failed but only one line was logged, so a lock that lasts many frames does
        // not fill the log.
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("locked"), std::string::npos) << log_.lines()[0];
        EXPECT_EQ(store.getInt("a"), 1);
        EXPECT_EQ(store.fileWrites(), 0u) << "a failed commit wrote nothing";
    }
    // The lock is gone, and one write carries the values of both failed frames. The second log
    // line comes with this commit.
    store.commit();
    ASSERT_EQ(log_.lines().size(), 2u);
    EXPECT_EQ(store.fileWrites(), 1u);
    store.commit();
    EXPECT_EQ(store.fileWrites(), 1u) << "nothing was set";
    store.checkpoint();
    // A checkpoint adds to the count too, even with no values waiting.
    EXPECT_EQ(store.fileWrites(), 2u);
    SqliteFile other(file());
    EXPECT_EQ(other.rows("SELECT key FROM kv ORDER BY key"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(StoreTest, DamagedFileIsMovedAsideIntactAndTheStoreStartsEmpty)
{
    // The make function gets the path of the database file and leaves it damaged. The sqliteSays
    // text must appear in the store's log line.
    struct BadFile {
        std::string name;
        std::function<void(const fs::path&)> make;
        bool sideFiles;
        std::string sqliteSays;
    };
    // A separate log for building the good files, so that log_ holds only lines from the store
    // under test.
    eng::Log quiet;
    quiet.setEcho(false);
    // A good file of that many keys, then bytes overwritten at an offset.
    auto damaged = [&quiet](int keys, std::streamoff at, std::string bytes) {
        // The arguments are captured by value because the lambda runs long after this call has
        // returned.
        return [&quiet, keys, at, bytes](const fs::path& file) {
            {
                // The inner scope closes the store, so all the keys are in the database file
                // before it is overwritten.
                Store store(file.parent_path(), quiet);
                for (int i = 0; i < keys; ++i) {
                    store.setInt("key " + std::to_string(i), i);
                }
            }
            // Opening for both reading and writing keeps the content; opening for writing alone
            // would empty the file.
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(at);
            out << bytes;
        };
    };
    // The first two files are not databases at all. The last two keep their first 4096 bytes,
    // header included, so the damage lies further in: 10 * 4096 + 100 puts it at byte 41060.
    const std::vector<BadFile> cases = {
        {"garbage", [](const fs::path& file) { writeFile(file, std::string(3000, '#') + "not a save file"); },
            false, "file is not a database"},
        {"garbage with side files",
            [](const fs::path& file) {
                writeFile(file, "SQLite format 2\n" + std::string(5000, 'x'));
                writeFile(withSuffix(file, "-wal"), "old log");
                writeFile(withSuffix(file, "-shm"), "old index");
            },
            true, "file is not a database"},
        {"damaged table root", damaged(500, 4096, std::string(4096, '\xa5')), false, "malformed"},
        {"damaged cells", damaged(5000, 10 * 4096 + 100, std::string(400, '\x07')), false, "*** in database main *** "},
    };

    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path dir = dir_ / bad.name;
        const fs::path badFile = dir / "progress.db";
        fs::create_directory(dir);
        bad.make(badFile);
        // The first name that is free of all three files is taken.
        writeFile(dir / "progress.db.corrupt-1", "an earlier one");
        // Number 2 is taken only by a side file, yet it must be skipped as a whole, which leaves
        // number 3.
        writeFile(dir / "progress.db.corrupt-2-shm", "an earlier one");
        const fs::path movedTo = dir / "progress.db.corrupt-3";
        // Read before the store opens the folder, because opening moves these files.
        const std::string bytes = slurp(badFile);
        const std::string walBytes = slurp(withSuffix(badFile, "-wal"));
        log_.clear();
        {
            Store store(dir, log_);
            ASSERT_EQ(log_.lines().size(), 1u);
            const std::string& line = log_.lines()[0];
            EXPECT_NE(line.find(badFile.string()), std::string::npos) << line;
            EXPECT_NE(line.find(bad.sqliteSays), std::string::npos) << line;
            EXPECT_NE(line.find(movedTo.string()), std::string::npos) << line;
            EXPECT_FALSE(store.inMemoryOnly());
            // The damaged databases did hold this key, so its absence shows that the new store
            // starts empty.
            EXPECT_FALSE(store.hasKey("key 1"));

            // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
            EXPECT_TRUE(slurp(movedTo) == bytes);
            if (bad.sideFiles) {
                EXPECT_TRUE(slurp(withSuffix(movedTo, "-wal")) == walBytes);
                // SQLite rebuilds its shared-memory index on open, so only its move is checked.
                EXPECT_TRUE(fs::exists(withSuffix(movedTo, "-shm")));
            }
            EXPECT_EQ(slurp(dir / "progress.db.corrupt-1"), "an earlier one");
            store.setInt("after", 1);
        }
        Store reopened(dir, log_);
        EXPECT_EQ(reopened.getInt("after"), 1);
        // Still the one line from the first opening: the new file is accepted and nothing is moved
        // again.
        EXPECT_EQ(log_.lines().size(), 1u);
    }
}

// A new file as a power cut before its first checkpoint may leave it: made without syncs, so any of
// its writes may be missing. It is moved aside when damaged, and the store starts empty and saves.
TEST_F(StoreTest, NewFileTornBeforeItsFirstCheckpointStartsEmpty)
{
    const fs::path made = dir_ / "made";
    // The files are made in a child process because a store closed in this one would checkpoint
    // its values and remove the log.
    const pid_t maker = fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
        eng::Log quiet;
        quiet.setEcho(false);
        // Left open: the process ends with the values in the log and no checkpoint.
        auto* store = new Store(made, quiet);
        store->setInt("SelectedBus", 2);
        store->commit();
        // _exit runs no destructors, so the log stays behind. The status tells the parent whether
        // the commit really wrote the value.
        _exit(store->hasPending() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(maker, &status, 0), maker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(made / "progress.db-wal"));

    struct Torn {
        std::string name;
        std::function<void(const fs::path& file)> tear;
        bool damaged;
        std::string sqliteSays;
    };
    const auto wal = [](const fs::path& file) { return withSuffix(file, "-wal"); };
    // Damage is expected only in the first two cases. A log of zeros holds no valid entries and is
    // ignored, and an empty file counts as a new database.
    const std::vector<Torn> cases = {
        {"header page never written, log lost",
            [&](const fs::path& file) {
                // The size is an argument, so it is read before writeFile empties the file.
                writeFile(file, std::string(fs::file_size(file), '\0'));
                // Pages kept in the log would stand in for the wiped ones and hide the damage.
                fs::remove(wal(file));
            },
            true, "file is not a database"},
        {"file cut short, log lost",
            [&](const fs::path& file) {
                fs::resize_file(file, 100);
                fs::remove(wal(file));
            },
            true, "database disk image is malformed"},
        {"log never written",
            [&](const fs::path& file) { writeFile(wal(file), std::string(fs::file_size(wal(file)), '\0')); }, false,
            ""},
        {"nothing written", [&](const fs::path& file) { fs::resize_file(file, 0); }, false, ""},
    };
    for (const Torn& torn : cases) {
        SCOPED_TRACE(torn.name);
        const fs::path dir = dir_ / torn.name;
        // Each case tears its own copy, so the files in made stay as the child left them.
        fs::copy(made, dir);
        // This index is only shared memory between processes; SQLite builds it again from the log.
        fs::remove(dir / "progress.db-shm");
        torn.tear(dir / "progress.db");
        log_.clear();
        {
            Store store(dir, log_);
            EXPECT_FALSE(store.inMemoryOnly());
            // The value had reached only the log, so it is lost even in the cases where nothing is
            // damaged.
            EXPECT_FALSE(store.hasKey("SelectedBus"));
            if (torn.damaged) {
                ASSERT_EQ(log_.lines().size(), 1u);
                const std::string& line = log_.lines()[0];
                EXPECT_NE(line.find("is damaged (" + torn.sqliteSays), std::string::npos) << line;
                EXPECT_NE(line.find("progress.db.corrupt-1"), std::string::npos) << line;
                EXPECT_TRUE(fs::exists(dir / "progress.db.corrupt-1"));
            } else {
                EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
            }
            store.setInt("after", 1);
        }
        Store reopened(dir, log_);
        EXPECT_EQ(reopened.getInt("after"), 1);
    }
}

TEST_F(StoreTest, KeepsValuesInMemoryWhenTheFolderCannotBeMade)
{
    // An ordinary file where a parent folder is needed makes creation fail for every user, which a
    // folder without write permission would not do for root.
    const fs::path blocker = dir_ / "a file";
    writeFile(blocker, "in the way");
    Store store(blocker / "data", log_);
    EXPECT_TRUE(store.inMemoryOnly());
    EXPECT_EQ(store.file(), blocker / "data" / "progress.db");
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find(blocker.string()), std::string::npos) << log_.lines()[0];
    EXPECT_NE(log_.lines()[0].find("kept in memory"), std::string::npos) << log_.lines()[0];

    store.setInt("a", 1);
    store.commit();
    store.checkpoint();
    EXPECT_EQ(store.getInt("a"), 1);
    store.deleteAll();
    store.commit();
    EXPECT_FALSE(store.hasKey("a"));
    // Commit and checkpoint added no lines: the problem is reported once, at opening.
    EXPECT_EQ(log_.lines().size(), 1u);
}

TEST(StoreDataDir, FirstGivenPlaceWins)
{
    // One row for each step of the choice. An empty variable counts as unset, as in the third row,
    // and a relative XDG path is passed over in favour of HOME.
    struct Case {
        fs::path commandLine;
        std::optional<std::string> own, xdg, home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/from/flag", "/own", "/xdg", "/home/p", "/from/flag"},
        {"", "/own", "/xdg", "/home/p", "/own"},
        {"", "", "/xdg", "/home/p", "/xdg/stripe-rush"},
        {"", std::nullopt, "relative/xdg", "/home/p", "/home/p/.local/share/stripe-rush"},
        {"", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/stripe-rush"},
        {"", std::nullopt, std::nullopt, std::nullopt, "./data"},
    };
    const char* names[] = {"STRIPE_RUSH_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // The environment belongs to the whole process, so the old values are put back at the end. An
    // empty optional keeps "unset" apart from "set to nothing".
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        put(names[0], c.own);
        put(names[1], c.xdg);
        put(names[2], c.home);
        EXPECT_EQ(Store::dataDir(c.commandLine, Store::DataPlace{"stripe-rush", "STRIPE_RUSH_DATA_DIR"}), c.expected) << "flag '" << c.commandLine.string() << "'";
    }
    for (size_t i = 0; i < saved.size(); ++i) {
        put(names[i], saved[i]);
    }
}

constexpr int writesPerFrame = 8;

// Gives "frame 12/3" for frame 12 and write 3. The writer and the checking process both use it, so
// their keys agree.
std::string frameKey(int frame, int i) { return "frame " + std::to_string(frame) + "/" + std::to_string(i); }
// Depends only on its arguments, so the parent can work out what the killed writer stored. Frame 2
// gives the int 20 for write 4 and the float 2.375 for write 3.
Store::Value frameValue(int frame, int i)
{
    return i % 2 == 0 ? intValue(frame * writesPerFrame + i) : floatValue(static_cast<float>(frame) + 0.125f * i);
}

// Runs in the forked writer until killed: frames of writes, each frame number sent down the pipe
// once its commit has returned, and a checkpoint now and then as at a scene load.
[[noreturn]] void writeFrames(const fs::path& dir, int firstFrame, int reportFd)
{
    eng::Log log;
    log.setEcho(false);
    Store store(dir, log);
    for (int frame = firstFrame;; ++frame) {
        for (int i = 0; i < writesPerFrame; ++i) {
            const Store::Value value = frameValue(frame, i);
            if (const int* v = std::get_if<int>(&value)) {
                store.setInt(frameKey(frame, i), *v);
            } else {
                store.setFloat(frameKey(frame, i), std::get<float>(value));
            }
        }
        // Goes into the same commit as the frame's eight values, so finding this number means that
        // the whole frame must be there.
        store.setInt("last frame", frame);
        store.commit();
        // A frame that waits for a checkpoint is reported with the commit that writes it.
        if (!store.hasPending() && write(reportFd, &frame, sizeof frame) != sizeof frame) {
            _exit(1);
        }
        // Lets some kills land during a checkpoint, not only during a commit.
        if (frame % 64 == 0) {
            store.checkpoint();
        }
    }
}

TEST_F(StoreTest, KilledWriterLosesAtMostTheFrameInProgress)
{
    constexpr int rounds = 30;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMicroseconds(0, 20000);

    // Highest frame reported so far in any round; the next writer starts one above it.
    int committed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(fds[0]);
            // Does not return, so the child never goes on into the parent's part of the test.
            writeFrames(dir_, committed + 1, fds[1]);
        }
        // While the parent held a write end open, the read loop below would never see the end of
        // the pipe.
        close(fds[1]);
        usleep(static_cast<useconds_t>(killAfterMicroseconds(random)));
        // Reports already sent stay in the pipe after the writer's death, so they can be read
        // afterwards.
        ASSERT_EQ(kill(writer, SIGKILL), 0);

        std::string reports;
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
            reports.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself: " << status;
        ASSERT_EQ(reports.size() % sizeof(int), 0u);
        // Empty when the kill came before the first report; the earlier count then still stands.
        if (!reports.empty()) {
            int last = 0;
            std::memcpy(&last, reports.data() + reports.size() - sizeof last, sizeof last);
            ASSERT_GT(last, committed);
            committed = last;
        }

        // Opens what the killed writer left, log included, and must find nothing to complain
        // about. It closes at the end of the round, so no open connection is carried into the next
        // fork.
        Store store(dir_, log_);
        ASSERT_TRUE(log_.lines().empty()) << log_.lines()[0];
        {
            SqliteFile other(file());
            ASSERT_EQ(other.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        }
        // May be higher than the reported frame, when the kill fell between a commit and its
        // report. The next writer then sets that frame again with the same values.
        ASSERT_GE(store.getInt("last frame"), committed);
        // Starts at frame 1 each time, so frames from earlier rounds are also shown to survive
        // later kills.
        for (int frame = 1; frame <= committed; ++frame) {
            for (int i = 0; i < writesPerFrame; ++i) {
                ASSERT_EQ(store.read(frameKey(frame, i)), frameValue(frame, i)) << frameKey(frame, i);
            }
        }
    }
    // Without a single reported frame the loops above would have checked nothing.
    EXPECT_GT(committed, 0) << "the writer never committed a frame before it was killed";
}

} // namespace
