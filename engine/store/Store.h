#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Log;

// How the store keeps its write-ahead log short.
struct StoreSettings {
    // A checkpoint starts once the log holds this many pages (4 KiB each).
    int checkpointPages = 64;
    // Checkpoints run on a worker thread with a connection of its own; off: on the frame that commits.
    bool backgroundCheckpoints = true;
    // Commits between attempts to reopen a file that could not be opened.
    int reopenInterval = 60;
    // A key changed in this many frames in a row (one frame between them at most) is streaming.
    int streamingRun = 3;
    // Frames for which changes to streaming keys alone may wait before a commit writes them; 0: none wait.
    int streamingDelay = 30;
};

StoreSettings defaultStoreSettings();

// The player's saved progress: ints and floats under string keys, cached in memory and kept in an
// SQLite file. Writes are seen by reads at once and reach the file in one transaction per commit().
class Store {
public:
    using Value = std::variant<int, float>;

    // Opens or creates dir/"progress.db". A file that is not a database or is corrupt is moved aside to
    // "progress.db.corrupt-N" (with its -wal and -shm files), logged, and the store starts empty.
    // When the file cannot be written (disk full, read-only, in the way) the store loads what it can
    // read, keeps its values in memory and retries.
    Store(const std::filesystem::path& dir, Log& log, StoreSettings settings = defaultStoreSettings());
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool hasKey(const std::string& key) const;
    // A key that is absent or holds the other type reads as the default.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    std::optional<Value> read(const std::string& key) const;
    // Empties the store; the file follows at the next commit.
    void deleteAll();

    // Ends a frame: writes everything set since the last write in one transaction; does nothing when
    // nothing was set. When only streaming keys changed (see StoreSettings) the write waits, up to
    // streamingDelay frames. While the write-ahead log is at its bound and the worker is still
    // checkpointing, the changes stay pending (in memory, seen by reads) for a later frame's commit.
    void commit();
    // Writes what is pending, then copies the write-ahead log into the database file on the calling
    // thread (after any checkpoint the worker is running); the log is then written again from its start.
    void checkpoint();
    // Writes what is pending, then asks the worker for that copy and goes on at once; without a
    // worker it copies at once, as checkpoint() does. For scene loads.
    void checkpointInBackground();

    const std::filesystem::path& file() const { return file_; }
    // Transactions and checkpoints written to the file so far: a front end that mirrors the file
    // elsewhere copies it when this grows.
    std::uint64_t fileWrites() const { return fileWrites_; }
    // No file is open: values are kept in memory and the file is retried every few commits.
    bool inMemoryOnly() const { return db_ == nullptr; }
    // Progress set so far has not reached the file and cannot right now.
    bool cannotSave() const { return inMemoryOnly() || commitFailing_; }
    // Changes made since the last commit that reached the file.
    bool hasPending() const { return clearPending_ || !pending_.empty(); }

    // Where a game keeps its data: its folder's name under the user's data folder, and the
    // environment variable that may name another folder.
    struct DataPlace {
        std::string folder = "game";
        std::string variable;
    };
    // The --data-dir if given, else $<variable>, else $XDG_DATA_HOME/<folder>, else
    // $HOME/.local/share/<folder>, else ./data.
    static std::filesystem::path dataDir(const std::filesystem::path& commandLineDir, const DataPlace& place);

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    class Checkpointer;
    using Rows = std::unordered_map<std::string, Value>;
    // A cached value and the frames it was changed in.
    struct Entry {
        Value value;
        std::uint64_t changedIn = 0;  // the frame of the last change
        int run = 0;                  // frames in a row, one apart at most, that changed it
    };

    enum class OpenResult { Ok, BadFile, Unavailable };
    // Tries to open the file for writing; false leaves the store in memory only.
    bool attach(bool starting);
    OpenResult open(std::string& problem, Rows& rows);
    int load(sqlite3* db, Rows& rows);
    bool loadReadOnly(Rows& rows);
    void close();
    bool moveAside(std::filesystem::path& movedTo, std::string& problem);
    bool run(sqlite3_stmt* statement);
    void set(const std::string& key, Value value);
    // Writes what is pending in one transaction; copies the log into the file.
    void write();
    void copyLog();
    void takeRows(Rows rows);
    void reportCheckpoint(int code);
    static int walHook(void* store, sqlite3* db, const char* name, int pages);

    Log& log_;
    StoreSettings settings_;
    std::filesystem::path dir_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement upsert_;
    Statement clear_;
    std::unordered_map<std::string, Entry> values_;
    std::unordered_map<std::string, Value> pending_;
    bool clearPending_ = false;
    bool urgent_ = false;          // a pending change to a key that is not streaming
    std::uint64_t frame_ = 1;      // commits so far, plus one
    std::uint64_t writtenAt_ = 0;  // the frame of the last write that reached the file
    bool commitFailing_ = false;
    bool checkpointWanted_ = false;
    bool checkpointFailing_ = false;
    bool logAtLimit_ = false;
    unsigned waitingFor_ = 0;
    int logPages_ = 0;
    // The log's size at which a checkpoint is next asked for.
    int nextCheckpointAt_ = settings_.checkpointPages;
    int commitsUntilReopen_ = 0;
    std::uint64_t fileWrites_ = 0;
};

} // namespace eng
