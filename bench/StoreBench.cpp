/*
 * Measures what saving eight integers per frame costs: through the engine's Store with one commit
 * a frame, and through a plain SQLite table where every write commits alone. A third benchmark
 * compares checkpoint modes of the write-ahead log. Times are set by hand so that other work in
 * the loop stays out of them. BM_StoreFrameCommit leaves its mean in storeFrameSeconds, so it has
 * to run before BM_TransactionPerWrite for the ratio to be reported.
 */
#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int writesPerFrame = 8;
// Frames between two checkpoints (scene loads), done outside the measured time.
constexpr int framesPerScene = 1024;

// A fresh folder for one run, removed afterwards.
struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside the string, so the real path can be taken from it only
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        path = pattern;
    }
    // Each benchmark declares its folder before its store, so the store has closed its files by
    // the time this runs.
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// The keys are built once, ahead of the loop, so that making strings is not timed.
std::array<std::string, writesPerFrame> frameKeys()
{
    std::array<std::string, writesPerFrame> keys;
    for (int i = 0; i < writesPerFrame; ++i) {
        keys[static_cast<size_t>(i)] = "progress/key " + std::to_string(i);
    }
    return keys;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Aborts on an error, so that no benchmark goes on to time statements that fail.
void run(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::abort();
    }
}

// What a store without frame transactions does: every write is its own transaction.
class NaiveStore {
public:
    NaiveStore(const fs::path& file, bool tuned)
    {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
            std::abort();
        }
        if (tuned) {
            run(db_, "PRAGMA journal_mode=WAL");
            // In WAL mode this level syncs at checkpoints and not at every commit.
            run(db_, "PRAGMA synchronous=NORMAL");
            // Turns off SQLite's automatic checkpoints, which would otherwise run inside some
            // timed commit. The log then shrinks back into the database only through explicit
            // checkpoints.
            run(db_, "PRAGMA wal_autocheckpoint=0");
        }
        // The value column has no type and takes any kind of value. WITHOUT ROWID stores the rows
        // in the key's own tree, so a write does not update a second index.
        run(db_, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", -1, &upsert_, nullptr);
    }
    ~NaiveStore()
    {
        // The statement goes first, since sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void setInt(const std::string& key, int value)
    {
        // SQLITE_STATIC makes no copy of the key, which is enough because the statement runs
        // before this method returns.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, 0);
        sqlite3_bind_int(upsert_, 3, value);
        // Outside a BEGIN this step is a whole transaction; inside the one that BM_Checkpoint
        // opens, it only adds to it.
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            std::abort();
        }
        // Without the reset, the next call's binds would be refused.
        sqlite3_reset(upsert_);
    }
    // Does nothing for an untuned store, which has no write-ahead log.
    void checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// Mean time of one frame in the last run of BM_StoreFrameCommit, the base of the ratios.
double storeFrameSeconds = 0.0;

void BM_StoreFrameCommit(benchmark::State& state)
{
    TempDir dir;
    eng::Log log;
    // A transaction every frame, as when every key written is new to the run.
    eng::StoreSettings settings = eng::defaultStoreSettings();
    settings.streamingDelay = 0;
    eng::Store store(dir.path, log, settings);
    const auto keys = frameKeys();
    int frame = 0;
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < writesPerFrame; ++i) {
            // The value moves with the frame, so a key never gets the same value twice running:
            // key 3 gets 8 in frame 5 and 9 in frame 6.
            store.setInt(keys[static_cast<size_t>(i)], frame + i);
        }
        store.commit();
        const double took = seconds(start);
        state.SetIterationTime(took);
        total += took;
        // Comes after the time was taken, so the checkpoint following frames 1024, 2048 and so on
        // is not counted.
        if (++frame % framesPerScene == 0) {
            store.checkpoint();
        }
    }
    storeFrameSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreFrameCommit)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// Arg 1: the store's pragmas (WAL, synchronous=NORMAL); arg 0: SQLite's defaults (rollback journal,
// synchronous=FULL).
void BM_TransactionPerWrite(benchmark::State& state)
{
    TempDir dir;
    NaiveStore store(dir.path / "progress.db", state.range(0) == 1);
    const auto keys = frameKeys();
    int frame = 0;
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < writesPerFrame; ++i) {
            store.setInt(keys[static_cast<size_t>(i)], frame + i);
        }
        const double took = seconds(start);
        state.SetIterationTime(took);
        total += took;
        if (++frame % framesPerScene == 0) {
            store.checkpoint();
        }
    }
    // The base is still zero when BM_StoreFrameCommit has not run, for example when a filter left
    // it out.
    if (storeFrameSeconds > 0.0) {
        // Mean frame time here over the Store's: 400 us against 100 us gives 4.
        state.counters["store_commit_ratio"] = total / static_cast<double>(state.iterations()) / storeFrameSeconds;
    }
}
BENCHMARK(BM_TransactionPerWrite)
    ->ArgName("wal")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);

// One checkpoint after a scene of frames, in the given mode; the scene's frames are timed too, since
// PASSIVE leaves the log file at full length for them to write into.
void BM_Checkpoint(benchmark::State& state)
{
    TempDir dir;
    NaiveStore store(dir.path / "progress.db", true);
    const auto keys = frameKeys();
    const int mode = static_cast<int>(state.range(0));
    int frame = 0;
    double frameTotal = 0.0;
    for (auto _ : state) {
        const Clock::time_point sceneStart = Clock::now();
        for (int f = 0; f < framesPerScene; ++f, ++frame) {
            // Groups the frame's eight writes into one transaction, so the log grows by one commit
            // per frame.
            run(store.db(), "BEGIN");
            for (int i = 0; i < writesPerFrame; ++i) {
                store.setInt(keys[static_cast<size_t>(i)], frame + i);
            }
            run(store.db(), "COMMIT");
        }
        // Summed separately, because the iteration's reported time covers the checkpoint alone.
        frameTotal += seconds(sceneStart);
        const Clock::time_point start = Clock::now();
        sqlite3_wal_checkpoint_v2(store.db(), nullptr, mode, nullptr, nullptr);
        state.SetIterationTime(seconds(start));
    }
    // Each iteration holds 1024 frames: 10 iterations taking 1.024 s in all come to 100 us a
    // frame.
    state.counters["frame_us"] = frameTotal * 1e6 / (static_cast<double>(state.iterations()) * framesPerScene);
}
BENCHMARK(BM_Checkpoint)
    ->ArgName("mode")
    ->Arg(SQLITE_CHECKPOINT_PASSIVE)
    ->Arg(SQLITE_CHECKPOINT_TRUNCATE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);

} // namespace
