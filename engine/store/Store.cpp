#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace eng {

namespace {

enum Kind { IntKind = 0, FloatKind = 1 };

// Errors that say nothing about the file itself: another process holds it, or the disk is full.
bool fileIsFine(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_READONLY:
        return true;
    default:
        return false;
    }
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix)
{
    return std::filesystem::path(path.string() + suffix);
}

} // namespace

void Store::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Store::Store(const std::filesystem::path& dir, Log& log) : log_(log), file_(dir / "progress.db")
{
    std::error_code ec;
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
    }
    if (ec) {
        log_.error("store: cannot create the data folder " + quoted(dir) + " (" + ec.message()
                   + "); progress is kept in memory only");
        return;
    }

    std::string problem;
    OpenResult result = open(problem);
    if (result == OpenResult::BadFile && std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
        std::filesystem::path movedTo;
        std::string moveProblem;
        if (!moveAside(movedTo, moveProblem)) {
            log_.error("store: " + quoted(file_) + " is unreadable (" + problem + ") and cannot be moved aside ("
                       + moveProblem + "); progress is kept in memory only");
            return;
        }
        log_.error("store: " + quoted(file_) + " is unreadable (" + problem + "); moved it to " + quoted(movedTo)
                   + " and starting with empty progress");
        result = open(problem);
    }
    if (result != OpenResult::Ok) {
        log_.error("store: cannot open " + quoted(file_) + " (" + problem + "); progress is kept in memory only");
    }
}

Store::~Store()
{
    commit();
    checkpoint();
    close();
}

Store::OpenResult Store::open(std::string& problem)
{
    int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int failCode) {
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(failCode);
        close();
        return fileIsFine(failCode) ? OpenResult::Unavailable : OpenResult::BadFile;
    };
    if (code != SQLITE_OK) {
        return fail(code);
    }
    sqlite3_busy_timeout(db_, 250);
    // A file that fails the checks below is moved aside exactly as found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Runs one statement to the end and gives the first column of its first row.
    auto query = [&](const char* sql, std::string* firstText) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
        Statement statement(raw);
        bool first = true;
        while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (first && firstText) {
                const unsigned char* text = sqlite3_column_text(raw, 0);
                *firstText = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
            rc = SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };

    std::string check;
    if ((code = query("PRAGMA quick_check", &check)) != SQLITE_OK) {
        return fail(code);
    }
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        problem = check;
        close();
        return OpenResult::BadFile;
    }
    std::string mode;
    if ((code = query("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK
        || (code = query("PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK
        || (code = query("PRAGMA wal_autocheckpoint=0", nullptr)) != SQLITE_OK
        || (code = query("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                         " WITHOUT ROWID",
                nullptr))
            != SQLITE_OK) {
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
    Statement load;
    if ((code = prepare("BEGIN IMMEDIATE", begin_)) != SQLITE_OK || (code = prepare("COMMIT", commit_)) != SQLITE_OK
        || (code = prepare("ROLLBACK", rollback_)) != SQLITE_OK
        || (code = prepare("INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", upsert_)) != SQLITE_OK
        || (code = prepare("DELETE FROM kv", clear_)) != SQLITE_OK
        || (code = prepare("SELECT key, kind, value FROM kv", load)) != SQLITE_OK) {
        return fail(code);
    }

    while ((code = sqlite3_step(load.get())) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(load.get(), 0));
        std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(load.get(), 0)));
        switch (sqlite3_column_int(load.get(), 1)) {
        case IntKind:
            values_.insert_or_assign(std::move(key), Value(std::in_place_type<int>, sqlite3_column_int(load.get(), 2)));
            break;
        case FloatKind:
            // SQLite keeps a NaN as NULL.
            values_.insert_or_assign(std::move(key),
                Value(std::in_place_type<float>, sqlite3_column_type(load.get(), 2) == SQLITE_NULL
                                                     ? std::numeric_limits<float>::quiet_NaN()
                                                     : static_cast<float>(sqlite3_column_double(load.get(), 2))));
            break;
        default:
            break;
        }
    }
    if (code != SQLITE_DONE) {
        values_.clear();
        load.reset();
        return fail(code);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A frame never waits for another process: a commit that finds the file locked is retried next frame.
    sqlite3_busy_timeout(db_, 0);
    return OpenResult::Ok;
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

bool Store::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int Store::getInt(const std::string& key, int defaultValue) const
{
    auto it = values_.find(key);
    const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float Store::getFloat(const std::string& key, float defaultValue) const
{
    auto it = values_.find(key);
    const float* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::optional<Store::Value> Store::read(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Store::setInt(const std::string& key, int value) { set(key, Value(std::in_place_type<int>, value)); }

void Store::setFloat(const std::string& key, float value) { set(key, Value(std::in_place_type<float>, value)); }

void Store::set(const std::string& key, Value value)
{
    values_.insert_or_assign(key, value);
    if (db_) {
        pending_.insert_or_assign(key, value);
    }
}

void Store::deleteAll()
{
    values_.clear();
    pending_.clear();
    clearPending_ = db_ != nullptr;
}

void Store::commit()
{
    if (!db_ || (!clearPending_ && pending_.empty())) {
        return;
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
        return;
    }
    if (commitFailing_) {
        log_.info("store: writing to " + quoted(file_) + " again");
        commitFailing_ = false;
    }
    pending_.clear();
    clearPending_ = false;
    ++fileWrites_;
}

void Store::checkpoint()
{
    if (!db_) {
        return;
    }
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
        log_.error("store: checkpoint of " + quoted(file_) + " failed (" + sqlite3_errmsg(db_) + ")");
        return;
    }
    ++fileWrites_;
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
