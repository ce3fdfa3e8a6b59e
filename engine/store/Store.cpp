#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace eng {

namespace {

enum Kind { IntKind = 0, FloatKind = 1 };

// Once the log holds this many times the checkpoint size, commits wait (their changes kept in
// memory) until a checkpoint has finished, so that the log starts again from its beginning.
constexpr int hardLimitFactor = 2;

// SQLite says the file itself is damaged or is no database at all.
bool damaged(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix)
{
    return std::filesystem::path(path.string() + suffix);
}

// The file as a URI that opens it read-only and ignores its log and lock files.
std::string immutableUri(const std::filesystem::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// Runs one statement to the end and gives the first column of its first row.
int query(sqlite3* db, const char* sql, std::string* firstText)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    bool first = true;
    while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (first && firstText) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            *firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

StoreSettings defaultStoreSettings()
{
    StoreSettings s;
#ifdef __EMSCRIPTEN__
    s.backgroundCheckpoints = false; // browser builds have no threads
#endif
    return s;
}

// A second connection on a thread of its own that copies the log into the file when asked.
class Store::Checkpointer {
public:
    explicit Checkpointer(const std::filesystem::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || query(db_, "PRAGMA synchronous=NORMAL", nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        // Without threads (a browser build without them) the checkpoints run on the frame.
        try {
            worker_ = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) {
            worker_.join();
        }
        sqlite3_close(db_);
    }

    bool running() const { return db_ != nullptr; }

    void request()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }

    // Held while a checkpoint runs, so that one on the frame waits for the worker's.
    std::mutex& busy() { return busy_; }

    // The last checkpoint's SQLite result code.
    int lastCode() const { return lastCode_; }
    // Checkpoints started and finished so far; they run one after the other.
    unsigned started() const { return started_; }
    unsigned completed() const { return completed_; }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return wanted_ || stop_; });
            if (stop_) {
                return;
            }
            wanted_ = false;
            lock.unlock();
            {
                std::lock_guard<std::mutex> running(busy_);
                ++started_;
                lastCode_ = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            ++completed_;
            lock.lock();
        }
    }

    sqlite3* db_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    std::mutex busy_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stop_ = false;
    std::atomic<int> lastCode_{SQLITE_OK};
    std::atomic<unsigned> started_{0};
    std::atomic<unsigned> completed_{0};
};

void Store::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Store::Store(const std::filesystem::path& dir, Log& log, StoreSettings settings)
    : log_(log), settings_(settings), dir_(dir), file_(dir / "progress.db")
{
    attach(true);
}

Store::~Store()
{
    checkpointer_.reset();
    // A file that could not be opened gets one last try.
    commitsUntilReopen_ = 1;
    write();
    copyLog();
    if (hasPending()) {
        log_.error("store: " + std::to_string(pending_.size()) + " changed keys could not be saved to " + quoted(file_));
    }
    close();
}

bool Store::attach(bool starting)
{
    commitsUntilReopen_ = settings_.reopenInterval;
    std::error_code ec;
    if (!dir_.empty()) {
        std::filesystem::create_directories(dir_, ec);
    }
    if (ec) {
        if (starting) {
            log_.error("store: cannot create the data folder " + quoted(dir_) + " (" + ec.message()
                       + "); progress is kept in memory and saving is retried");
        }
        return false;
    }

    std::string problem;
    Rows rows;
    OpenResult result = open(problem, rows);
    if (result == OpenResult::BadFile) {
        std::filesystem::path movedTo;
        std::string moveProblem;
        if (!moveAside(movedTo, moveProblem)) {
            log_.error("store: " + quoted(file_) + " is damaged (" + problem + ") and cannot be moved aside ("
                       + moveProblem + "); progress is kept in memory and saving is retried");
            return false;
        }
        log_.error("store: " + quoted(file_) + " is damaged (" + problem + "); moved it to " + quoted(movedTo)
                   + " and starting with empty progress");
        result = open(problem, rows);
    }
    if (result != OpenResult::Ok) {
        if (starting) {
            const bool read = loadReadOnly(rows);
            takeRows(std::move(rows));
            log_.error("store: cannot open " + quoted(file_) + " for writing (" + problem + "); "
                       + (read ? "its progress was read, " : "")
                       + "progress is kept in memory and saving is retried");
        }
        return false;
    }

    Rows merged = clearPending_ ? Rows() : std::move(rows);
    for (const auto& [key, value] : pending_) {
        merged.insert_or_assign(key, value);
    }
    takeRows(std::move(merged));
    if (!starting) {
        log_.info("store: writing to " + quoted(file_) + " again");
    }
    if (settings_.backgroundCheckpoints) {
        checkpointer_ = std::make_unique<Checkpointer>(file_);
        if (!checkpointer_->running()) {
            checkpointer_.reset();
        }
    }
    return true;
}

Store::OpenResult Store::open(std::string& problem, Rows& rows)
{
    rows.clear();
    int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    OpenResult failure = OpenResult::Unavailable;
    auto fail = [&](int failCode) {
        problem = db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(failCode);
        close();
        return failure;
    };
    if (code != SQLITE_OK) {
        return fail(code);
    }
    sqlite3_busy_timeout(db_, 250);
    // Nothing is written before the file has passed its checks, so a damaged one is moved aside as found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string check;
    if ((code = query(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) {
        failure = damaged(code) ? OpenResult::BadFile : OpenResult::Unavailable;
        return fail(code);
    }
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        problem = check;
        close();
        return OpenResult::BadFile;
    }
    std::string tables;
    if ((code = query(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'", &tables)) != SQLITE_OK) {
        return fail(code);
    }
    if (tables != "0" && (code = load(db_, rows)) != SQLITE_OK) {
        // A table of the wrong shape is no store of ours; an I/O error says nothing about the file.
        failure = damaged(code) || code == SQLITE_ERROR ? OpenResult::BadFile : OpenResult::Unavailable;
        rows.clear();
        return fail(code);
    }

    std::string mode;
    const std::string sizeLimit = "PRAGMA journal_size_limit="
                                  + std::to_string(static_cast<long long>(settings_.checkpointPages) * 2 * 4096);
    // A file with no table yet has nothing to lose: its switch to the log and its table are made
    // without syncs, and the first checkpoint makes it whole. Torn before that, it opens damaged or empty.
    const bool fresh = tables == "0";
    if ((fresh && (code = query(db_, "PRAGMA synchronous=OFF", nullptr)) != SQLITE_OK)
        || (code = query(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK
        || (!fresh && (code = query(db_, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK)
        || (code = query(db_, "PRAGMA wal_autocheckpoint=0", nullptr)) != SQLITE_OK
        || (code = query(db_, sizeLimit.c_str(), nullptr)) != SQLITE_OK
        || (code = query(db_,
                "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                " WITHOUT ROWID",
                nullptr))
            != SQLITE_OK
        || (fresh && (code = query(db_, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK)) {
        return fail(code);
    }
    if (mode != "wal") {
        log_.error("store: " + quoted(file_) + " cannot use a write-ahead log (journal mode is '" + mode
                   + "'); every commit will be slow");
    }

    auto prepare = [&](const char* sql, Statement& statement) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc;
    };
    if ((code = prepare("BEGIN IMMEDIATE", begin_)) != SQLITE_OK || (code = prepare("COMMIT", commit_)) != SQLITE_OK
        || (code = prepare("ROLLBACK", rollback_)) != SQLITE_OK
        || (code = prepare("INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", upsert_)) != SQLITE_OK
        || (code = prepare("DELETE FROM kv", clear_)) != SQLITE_OK) {
        return fail(code);
    }
    sqlite3_wal_hook(db_, &Store::walHook, this);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A frame never waits for another process: a commit that finds the file locked is retried next frame.
    sqlite3_busy_timeout(db_, 0);
    return OpenResult::Ok;
}

int Store::load(sqlite3* db, Rows& rows)
{
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &raw, nullptr);
    Statement statement(raw);
    while (code == SQLITE_OK && (code = sqlite3_step(raw)) == SQLITE_ROW) {
        code = SQLITE_OK;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        switch (sqlite3_column_int(raw, 1)) {
        case IntKind: {
            const sqlite3_int64 value = sqlite3_column_int64(raw, 2);
            if (sqlite3_column_type(raw, 2) != SQLITE_INTEGER || value < std::numeric_limits<int>::min()
                || value > std::numeric_limits<int>::max()) {
                const unsigned char* shown = sqlite3_column_text(raw, 2);
                log_.error("store: the int key '" + key + "' holds " + (shown ? reinterpret_cast<const char*>(shown) : "NULL")
                           + ", which is not a 32-bit int; it reads as the default");
                break;
            }
            rows.insert_or_assign(std::move(key), Value(std::in_place_type<int>, static_cast<int>(value)));
            break;
        }
        case FloatKind:
            // SQLite keeps a NaN as NULL.
            rows.insert_or_assign(std::move(key),
                Value(std::in_place_type<float>, sqlite3_column_type(raw, 2) == SQLITE_NULL
                                                     ? std::numeric_limits<float>::quiet_NaN()
                                                     : static_cast<float>(sqlite3_column_double(raw, 2))));
            break;
        default:
            break;
        }
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

bool Store::loadReadOnly(Rows& rows)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) {
        return false;
    }
    // Read-only first, so that a log the file still has is read; then the main file alone.
    for (const std::string& name : {file_.string(), immutableUri(file_)}) {
        sqlite3* db = nullptr;
        rows.clear();
        int code = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::string tables;
        if (code == SQLITE_OK) {
            code = query(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'", &tables);
        }
        if (code == SQLITE_OK && tables != "0") {
            code = load(db, rows);
        }
        sqlite3_close(db);
        if (code == SQLITE_OK) {
            return true;
        }
    }
    rows.clear();
    return false;
}

void Store::close()
{
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    upsert_.reset();
    clear_.reset();
    sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::moveAside(std::filesystem::path& movedTo, std::string& problem)
{
    auto taken = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    };
    for (int n = 1;; ++n) {
        movedTo = withSuffix(file_, ".corrupt-" + std::to_string(n));
        if (!taken(movedTo) && !taken(withSuffix(movedTo, "-wal")) && !taken(withSuffix(movedTo, "-shm"))) {
            break;
        }
    }
    std::error_code ec;
    std::filesystem::rename(file_, movedTo, ec);
    for (const char* side : {"-wal", "-shm"}) {
        if (!ec && taken(withSuffix(file_, side))) {
            std::filesystem::rename(withSuffix(file_, side), withSuffix(movedTo, side), ec);
        }
    }
    if (ec) {
        problem = ec.message();
        return false;
    }
    return true;
}

bool Store::run(sqlite3_stmt* statement)
{
    int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE;
}

int Store::walHook(void* store, sqlite3*, const char*, int pages)
{
    Store& self = *static_cast<Store*>(store);
    const int first = self.settings_.checkpointPages;
    // A log that starts again from its beginning was copied whole: the next checkpoint is at the first size.
    if (pages < self.logPages_) {
        self.nextCheckpointAt_ = first;
    }
    self.checkpointWanted_ = self.checkpointWanted_ || pages >= self.nextCheckpointAt_ || pages >= first * hardLimitFactor;
    self.logPages_ = pages;
    return SQLITE_OK;
}

void Store::takeRows(Rows rows)
{
    values_.clear();
    for (auto& [key, value] : rows) {
        values_.emplace(key, Entry{value});
    }
}

bool Store::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int Store::getInt(const std::string& key, int defaultValue) const
{
    auto it = values_.find(key);
    const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second.value);
    return value ? *value : defaultValue;
}

float Store::getFloat(const std::string& key, float defaultValue) const
{
    auto it = values_.find(key);
    const float* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second.value);
    return value ? *value : defaultValue;
}

std::optional<Store::Value> Store::read(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second.value;
}

void Store::setInt(const std::string& key, int value) { set(key, Value(std::in_place_type<int>, value)); }

void Store::setFloat(const std::string& key, float value) { set(key, Value(std::in_place_type<float>, value)); }

void Store::set(const std::string& key, Value value)
{
    auto [it, added] = values_.try_emplace(key, Entry{value});
    Entry& entry = it->second;
    if (!added) {
        // The same type and bits as held: nothing changes.
        const bool same = entry.value.index() == value.index()
            && (std::holds_alternative<int>(value) ? std::get<int>(value) == std::get<int>(entry.value)
                                                  : std::memcmp(&std::get<float>(value), &std::get<float>(entry.value),
                                                        sizeof(float)) == 0);
        if (same) {
            return;
        }
        entry.value = value;
    }
    if (entry.changedIn != frame_) {
        entry.run = entry.changedIn + 2 >= frame_ && entry.changedIn != 0 ? std::min(entry.run + 1, settings_.streamingRun) : 1;
        entry.changedIn = frame_;
    }
    urgent_ = urgent_ || entry.run < settings_.streamingRun;
    pending_.insert_or_assign(key, value);
}

void Store::deleteAll()
{
    values_.clear();
    pending_.clear();
    clearPending_ = true;
}

void Store::commit()
{
    const std::uint64_t frame = frame_++;
    if (!clearPending_ && pending_.empty()) {
        return;
    }
    // Changes to streaming keys alone wait a few frames; anything else is written now.
    const bool mayWait = db_ && !commitFailing_ && !clearPending_ && !urgent_;
    if (mayWait && frame < writtenAt_ + static_cast<std::uint64_t>(std::max(settings_.streamingDelay, 0))) {
        return;
    }
    write();
}

void Store::write()
{
    if (!clearPending_ && pending_.empty()) {
        return;
    }
    if (!db_ && (--commitsUntilReopen_ > 0 || !attach(false))) {
        return;
    }
    // The log is at its bound: the changes wait in memory until a checkpoint that started after this
    // commit has finished, so that it copied the whole log and the next commit starts it again.
    if (checkpointer_ && logAtLimit_) {
        if (checkpointer_->completed() <= waitingFor_) {
            return;
        }
        logAtLimit_ = false;
    }
    bool ok = run(begin_.get()) && (!clearPending_ || run(clear_.get()));
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        sqlite3_stmt* upsert = upsert_.get();
        sqlite3_bind_text(upsert, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&it->second)) {
            sqlite3_bind_int(upsert, 2, IntKind);
            sqlite3_bind_int(upsert, 3, *i);
        } else {
            sqlite3_bind_int(upsert, 2, FloatKind);
            sqlite3_bind_double(upsert, 3, static_cast<double>(std::get<float>(it->second)));
        }
        ok = run(upsert);
    }
    ok = ok && run(commit_.get());
    if (!ok) {
        // Kept pending: the next frame's commit tries again.
        if (!commitFailing_) {
            log_.error("store: cannot write to " + quoted(file_) + " (" + sqlite3_errmsg(db_)
                       + "); retrying every frame");
        }
        commitFailing_ = true;
        if (!sqlite3_get_autocommit(db_)) {
            run(rollback_.get());
        }
        // A checkpoint lets the log start again from its beginning, which may be all the room there is.
        if (--commitsUntilReopen_ <= 0) {
            commitsUntilReopen_ = settings_.reopenInterval;
            checkpointWanted_ = true;
        }
    } else {
        if (commitFailing_) {
            log_.info("store: writing to " + quoted(file_) + " again");
            commitFailing_ = false;
        }
        pending_.clear();
        clearPending_ = false;
        urgent_ = false;
        writtenAt_ = frame_;
        ++fileWrites_;
    }
    if (!checkpointWanted_) {
        return;
    }
    checkpointWanted_ = false;
    // Commits that came in while a checkpoint ran are left in the log; it is asked again once the
    // log has grown by another quarter of the first size, not at every commit.
    nextCheckpointAt_ = logPages_ + std::max(1, settings_.checkpointPages / 4);
    if (!checkpointer_) {
        copyLog();
        return;
    }
    if (logPages_ >= settings_.checkpointPages * hardLimitFactor) {
        logAtLimit_ = true;
        waitingFor_ = checkpointer_->started();
    }
    checkpointer_->request();
    reportCheckpoint(checkpointer_->lastCode());
}

void Store::checkpoint()
{
    if (db_ && hasPending()) {
        write();
    }
    copyLog();
}

void Store::checkpointInBackground()
{
    if (!db_ || !checkpointer_) {
        checkpoint();
        return;
    }
    if (hasPending()) {
        write();
    }
    checkpointer_->request();
    reportCheckpoint(checkpointer_->lastCode());
}

void Store::copyLog()
{
    if (!db_) {
        return;
    }
    std::unique_lock<std::mutex> worker;
    if (checkpointer_) {
        worker = std::unique_lock<std::mutex>(checkpointer_->busy());
    }
    const int code = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (code == SQLITE_OK) {
        ++fileWrites_;
    }
    reportCheckpoint(code);
}

void Store::reportCheckpoint(int code)
{
    // Busy: another connection was checkpointing or writing; the next checkpoint goes on from there.
    if (code == SQLITE_BUSY) {
        return;
    }
    if (code != SQLITE_OK && !checkpointFailing_) {
        log_.error("store: checkpoint of " + quoted(file_) + " failed (" + sqlite3_errstr(code) + ")");
    }
    checkpointFailing_ = code != SQLITE_OK;
}

std::filesystem::path Store::dataDir(const std::filesystem::path& commandLineDir, const DataPlace& place)
{
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    if (!commandLineDir.empty()) {
        return commandLineDir;
    }
    if (std::string dir = place.variable.empty() ? std::string() : env(place.variable.c_str()); !dir.empty()) {
        return dir;
    }
    // The XDG base directory rules ignore a relative path.
    if (std::string dir = env("XDG_DATA_HOME"); !dir.empty() && std::filesystem::path(dir).is_absolute()) {
        return std::filesystem::path(dir) / place.folder;
    }
    if (std::string dir = env("HOME"); !dir.empty()) {
        return std::filesystem::path(dir) / ".local" / "share" / place.folder;
    }
    return "./data";
}

} // namespace eng
