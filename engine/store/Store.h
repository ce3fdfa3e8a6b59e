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

// The player's saved progress: ints and floats under string keys, cached in memory and kept in an
// SQLite file. Writes are seen by reads at once and reach the file in one transaction per commit().
class Store {
public:
    using Value = std::variant<int, float>;

    // Opens or creates dir/"progress.db". A corrupt or unreadable file is moved aside to
    // "progress.db.corrupt-N" (with its -wal and -shm files), logged, and the store starts empty.
    // When no file can be used at all the store keeps its values in memory only.
    Store(const std::filesystem::path& dir, Log& log);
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

    // Writes everything set since the last commit in one transaction; does nothing when nothing was set.
    void commit();
    // Copies the write-ahead log into the database file; the log is then written again from its start.
    void checkpoint();

    const std::filesystem::path& file() const { return file_; }
    // Transactions and checkpoints written to the file so far: a front end that mirrors the file
    // elsewhere copies it when this grows.
    std::uint64_t fileWrites() const { return fileWrites_; }
    bool inMemoryOnly() const { return db_ == nullptr; }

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

    enum class OpenResult { Ok, BadFile, Unavailable };
    OpenResult open(std::string& problem);
    void close();
    bool moveAside(std::filesystem::path& movedTo, std::string& problem);
    bool run(sqlite3_stmt* statement);
    void set(const std::string& key, Value value);

    Log& log_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement upsert_;
    Statement clear_;
    std::unordered_map<std::string, Value> values_;
    std::unordered_map<std::string, Value> pending_;
    bool clearPending_ = false;
    bool commitFailing_ = false;
    std::uint64_t fileWrites_ = 0;
};

} // namespace eng
