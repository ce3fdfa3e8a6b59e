/*
 * Runs a Store on disks that fail, fill up or cannot be written, and checks that progress stays in
 * memory and reaches the file later. FaultyDisk wraps SQLite's default file system and takes its
 * place, so connections opened while it lives pass through its hooks, whose faults and counters
 * the tests set and read directly. The fixture gives each test its own folder and a log that shows
 * what the Store reported. A FaultyDisk must be made before the Store that uses it and outlive it;
 * several tests then open a second Store to see what really reached the file.
 */
#include "engine/store/Store.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using eng::Store;

// Reads through the standard library and not through SQLite, so the faults of a FaultyDisk do not
// touch it.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The disk as SQLite sees it: the default file system with writes or reads made to fail, or a
// disk of a given size. Registered as the default for the test's lifetime.
class FaultyDisk {
public:
    FaultyDisk()
    {
        // Must be looked up before this object is registered as the default, or the lookup would
        // return the wrapper and open would call itself.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty-disk";
        // SQLite allocates this many bytes for each open file. They hold a File and, right behind
        // it, the state of the wrapped file; with only sizeof(File) the wrapped open would write
        // past the end.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Files opened through this disk point at methods_, so every connection must be closed by now.
    // The tests see to it by declaring the Store after the disk, which destroys it first.
    ~FaultyDisk()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    int failWrites = SQLITE_OK;  // the code every write and truncation returns, when not OK
    int failReads = SQLITE_OK;
    int failShm = SQLITE_OK;     // the code a new or growing shared-memory index gets
    uintmax_t capacity = 0;      // bytes the files in `folder` may take together; 0: no limit
    fs::path folder;
    std::atomic<int> syncs{0};   // syncs of any file (a folder's sync goes with its file's)
    std::atomic<int> checkpoints{0};  // times a connection took the log's checkpoint lock

private:
    // SQLite passes around a pointer to base, and self() casts it back to the whole File, so base
    // has to stay the first member.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        FaultyDisk* disk;
    };

    static File& self(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return self(f).real; }

    // Sums the database and its log but leaves out the shared-memory index: with progress.db at
    // 4096 bytes, progress.db-wal at 8272 and progress.db-shm at 32768, the result is 12368.
    uintmax_t used() const
    {
        uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec) && entry.path().extension() != ".db-shm") {
                bytes += entry.file_size(ec);
            }
        }
        return bytes;
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        FaultyDisk* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        File& f = self(file);
        f.real = reinterpret_cast<sqlite3_file*>(&f + 1);
        f.disk = disk;
        // SQLite closes a file after a failed open only if pMethods is set, so null here keeps it
        // from calling a close on a file that was never opened.
        f.base.pMethods = nullptr;
        const int code = disk->real_->xOpen(disk->real_, name, f.real, flags, outFlags);
        if (code != SQLITE_OK || !f.real->pMethods) {
            return code;
        }
        // One table serves all files of the disk. The hooks capture nothing, as plain function
        // pointers must, and find their file and disk through the first argument.
        disk->methods_ = *f.real->pMethods;
        disk->methods_.xClose = [](sqlite3_file* x) { return real(x)->pMethods->xClose(real(x)); };
        disk->methods_.xRead = [](sqlite3_file* x, void* out, int amount, sqlite3_int64 at) {
            return self(x).disk->failReads != SQLITE_OK ? self(x).disk->failReads
                                                         : real(x)->pMethods->xRead(real(x), out, amount, at);
        };
        disk->methods_.xWrite = [](sqlite3_file* x, const void* in, int amount, sqlite3_int64 at) {
            FaultyDisk& d = *self(x).disk;
            if (d.failWrites != SQLITE_OK) {
                return d.failWrites;
            }
            sqlite3_int64 size = 0;
            real(x)->pMethods->xFileSize(real(x), &size);
            // Only growth counts against the capacity. In a file of 8192 bytes, writing 4096 at
            // offset 8192 grows it by 4096 and may be refused; the same write at offset 4096 grows
            // it by 0 and passes even on a full disk.
            const sqlite3_int64 grows = std::max<sqlite3_int64>(0, at + amount - size);
            if (d.capacity && grows > 0 && d.used() + static_cast<uintmax_t>(grows) > d.capacity) {
                return SQLITE_FULL;
            }
            return real(x)->pMethods->xWrite(real(x), in, amount, at);
        };
        disk->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 size) {
            return self(x).disk->failWrites != SQLITE_OK ? self(x).disk->failWrites
                                                          : real(x)->pMethods->xTruncate(real(x), size);
        };
        disk->methods_.xSync = [](sqlite3_file* x, int how) {
            ++self(x).disk->syncs;
            return real(x)->pMethods->xSync(real(x), how);
        };
        disk->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* size) {
            return real(x)->pMethods->xFileSize(real(x), size);
        };
        disk->methods_.xLock = [](sqlite3_file* x, int lock) { return real(x)->pMethods->xLock(real(x), lock); };
        disk->methods_.xUnlock = [](sqlite3_file* x, int lock) { return real(x)->pMethods->xUnlock(real(x), lock); };
        disk->methods_.xCheckReservedLock = [](sqlite3_file* x, int* out) {
            return real(x)->pMethods->xCheckReservedLock(real(x), out);
        };
        disk->methods_.xFileControl = [](sqlite3_file* x, int op, void* arg) {
            return real(x)->pMethods->xFileControl(real(x), op, arg);
        };
        disk->methods_.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
        disk->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
            return real(x)->pMethods->xDeviceCharacteristics(real(x));
        };
        disk->methods_.xShmMap = [](sqlite3_file* x, int page, int size, int extend, void volatile** out) {
            if (self(x).disk->failShm != SQLITE_OK) {
                return self(x).disk->failShm;
            }
            return real(x)->pMethods->xShmMap(real(x), page, size, extend, out);
        };
        disk->methods_.xShmLock = [](sqlite3_file* x, int offset, int n, int how) {
            // Slot 1 of the shared-memory locks is the one a checkpoint holds.
            if (offset == 1 && n == 1 && how == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE)) {
                ++self(x).disk->checkpoints;
            }
            return real(x)->pMethods->xShmLock(real(x), offset, n, how);
        };
        disk->methods_.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
        disk->methods_.xShmUnmap = [](sqlite3_file* x, int remove) {
            return real(x)->pMethods->xShmUnmap(real(x), remove);
        };
        // Memory-mapped reads would go around the faults.
        disk->methods_.iVersion = 2;
        f.base.pMethods = &disk->methods_;
        return SQLITE_OK;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

// Makes a folder unwritable even for root (the immutable attribute); false where that is refused.
bool setImmutable(const fs::path& dir, bool on)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Starts from the flags just read, so that the folder's other attributes survive. If reading
    // them failed, ok is already false and nothing is written back.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

class StoreFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "store-fault-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // mkdtemp replaced the X's in place, so pattern now holds the name of the folder it made.
        dir_ = pattern;
        log_.setEcho(false);
        settings_.reopenInterval = 1;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before it mends its fault, and an immutable folder could
        // not be emptied or removed.
        setImmutable(dir_, false);
        fs::remove_all(dir_);
    }

    fs::path file() const { return dir_ / "progress.db"; }

    // 3000 frames of writes on a disk of 1 MiB that is full for 200 of them; then every value is there.
    void playOnSmallDisk();

    // A saved game of `keys` ints, closed cleanly.
    void save(int keys)
    {
        // A log of its own, so that nothing reported here is counted among the lines the tests
        // expect in log_.
        eng::Log quiet;
        quiet.setEcho(false);
        Store store(dir_, quiet);
        for (int i = 0; i < keys; ++i) {
            store.setInt("key " + std::to_string(i), i);
        }
    }

    bool nothingMovedAside() const
    {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().find("corrupt") != std::string::npos) {
                return false;
            }
        }
        return true;
    }

    fs::path dir_;
    eng::Log log_;
    eng::StoreSettings settings_ = eng::defaultStoreSettings();
};

TEST_F(StoreFaultTest, FileThatCannotBeWrittenStaysWhereItIsAndNothingIsLost)
{
    struct Fault {
        // One way for saving to fail: make brings it about before the Store opens, mend takes it
        // away while the Store is still open. progressReadable tells whether values saved earlier
        // can still be read in between, and sqliteSays is text the single log line must contain.
        std::string name;
        std::function<bool(FaultyDisk&)> make;  // false: the fault cannot be made here
        std::function<void(FaultyDisk&)> mend;
        bool progressReadable;
        std::string sqliteSays;
    };
    const fs::path wal = fs::path(file().string() + "-wal");
    const std::vector<Fault> faults = {
        // A full disk cannot give SQLite its shared-memory index either.
        {"disk full",
            [](FaultyDisk& d) {
                d.failWrites = SQLITE_FULL;
                d.failShm = SQLITE_IOERR_SHMSIZE;
                return true;
            },
            [](FaultyDisk& d) { d.failWrites = d.failShm = SQLITE_OK; }, true, "disk I/O error"},
        {"disk I/O error", [](FaultyDisk& d) { return d.failReads = SQLITE_IOERR_READ, true; },
            [](FaultyDisk& d) { d.failReads = SQLITE_OK; }, false, "disk I/O error"},
        {"log is a folder", [&](FaultyDisk&) { return fs::create_directory(wal); },
            [&](FaultyDisk&) { fs::remove(wal); }, true, "unable to open"},
        {"read-only folder", [&](FaultyDisk&) { return setImmutable(dir_, true); },
            [&](FaultyDisk&) { setImmutable(dir_, false); }, true, ""},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        save(20);
        // Taken after the clean close and compared again while the fault lasts, to show that the
        // Store did not change a byte of the file.
        const std::string bytes = slurp(file());
        log_.clear();
        {
            // The inner block ends the Store and then the disk, also on continue, so the Store
            // opened after it reads through the real file system.
            FaultyDisk disk;
            if (!fault.make(disk)) {
                std::cout << "[  SKIPPED ] " << fault.name << ": the fault cannot be made on this machine\n";
                continue;
            }
            Store store(dir_, log_, settings_);
            EXPECT_TRUE(store.cannotSave());
            ASSERT_EQ(log_.lines().size(), 1u);
            EXPECT_NE(log_.lines()[0].find(fault.sqliteSays), std::string::npos) << log_.lines()[0];
            EXPECT_NE(log_.lines()[0].find("kept in memory"), std::string::npos) << log_.lines()[0];
            // With unreadable progress the caller gets its default, -1; otherwise key 7 holds 7,
            // as save() stores each index as its own value.
            EXPECT_EQ(store.getInt("key 7", -1), fault.progressReadable ? 7 : -1);
            store.setInt("played", 1);
            store.commit();
            // The second commit meets the same fault again, and it too must leave the file as it
            // was.
            store.commit();
            EXPECT_TRUE(nothingMovedAside());
            EXPECT_TRUE(slurp(file()) == bytes);

            fault.mend(disk);
            store.setInt("played more", 2);
            // One commit after the mend has to be enough to save again. It must also carry
            // "played", set while nothing could be written; the reopened Store checks both.
            store.commit();
            EXPECT_FALSE(store.cannotSave());
        }
        Store reopened(dir_, log_);
        EXPECT_EQ(reopened.getInt("key 7", -1), 7);
        EXPECT_EQ(reopened.getInt("key 19", -1), 19);
        EXPECT_EQ(reopened.getInt("played"), 1);
        EXPECT_EQ(reopened.getInt("played more"), 2);
        EXPECT_TRUE(nothingMovedAside());
    }
}

TEST_F(StoreFaultTest, NewFileIsMadeWithoutSyncsAndAFileWithProgressSwitchesToTheLogAsBefore)
{
    {
        FaultyDisk disk;
        Store store(dir_, log_);
        store.setInt("coins", 5);
        store.commit();
        // Read while the Store is still open, so that syncs made on closing cannot blur the count.
        EXPECT_EQ(disk.syncs, 0);
        // The first checkpoint syncs the log and the file.
        store.checkpoint();
        EXPECT_GT(disk.syncs, 0);
    }
    {
        Store reopened(dir_, log_);
        EXPECT_EQ(reopened.getInt("coins"), 5);
    }

    // A file in the rollback-journal mode that holds progress keeps its syncs while it switches.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    {
        // Written with plain SQLite, which starts a new file in rollback-journal mode. The
        // FaultyDisk is made only after this connection closes, so its syncs are not counted
        // below.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                      "INSERT INTO kv VALUES('coins', 0, 7)",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    {
        FaultyDisk disk;
        Store store(dir_, log_);
        EXPECT_GT(disk.syncs, 0);
        EXPECT_EQ(store.getInt("coins"), 7);
    }
    // The message is evaluated only when the expectation fails, so lines()[0] is not reached on an
    // empty log.
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
}

TEST_F(StoreFaultTest, CheckpointThatCannotCopyTheWholeLogIsAskedAgainOnlyAsTheLogGrows)
{
    FaultyDisk disk;
    // Keeps checkpoints on the frame that commits, so that no worker moves the count between two
    // commits.
    settings_.backgroundCheckpoints = false;
    Store store(dir_, log_, settings_);
    int frame = 0;
    // A new key each frame, so that no commit waits as a key changing every frame would.
    auto commit = [&] {
        ++frame;
        store.setInt("key " + std::to_string(frame), frame);
        store.commit();
    };
    for (int i = 0; i < 8; ++i) {
        commit();
    }
    // A reader that keeps what it saw holds the log: no checkpoint can copy past it or start the log again.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Closes the connection even when an ASSERT below leaves the test early.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(raw, &sqlite3_close);
    // BEGIN alone takes no snapshot. The SELECT does, and the open transaction keeps it after the
    // statement has finished.
    ASSERT_EQ(sqlite3_exec(reader.get(), "BEGIN; SELECT count(*) FROM kv", nullptr, nullptr, nullptr), SQLITE_OK);
    const fs::path wal = fs::path(file().string() + "-wal");
    // A log file is a 32-byte header followed by pages of 4096 bytes, each with a 24-byte header
    // of its own: 412032 bytes are (412032 - 32) / 4120 = 100 pages.
    auto logPages = [&] { return static_cast<int>((fs::file_size(wal) - 32) / (4096 + 24)); };
    while (logPages() < settings_.checkpointPages) {
        commit();
    }
    // Past the first checkpoint size and short of the bound, where every commit used to ask again.
    const int before = disk.checkpoints;
    const int from = logPages();
    for (int i = 0; i < settings_.checkpointPages / 2; ++i) {
        commit();
    }
    const int grown = logPages() - from;
    ASSERT_GE(grown, settings_.checkpointPages / 2);
    ASSERT_LT(logPages(), 2 * settings_.checkpointPages);
    // Allows one attempt for each quarter of checkpointPages the log grew, and one more for where
    // the count began. If checkpointPages were 1000 and the log grew by 600, that is 600 / 250 + 1
    // = 3 attempts over 500 commits.
    EXPECT_LE(disk.checkpoints - before, grown / (settings_.checkpointPages / 4) + 1);
    sqlite3_exec(reader.get(), "COMMIT", nullptr, nullptr, nullptr);
    reader.reset();
    EXPECT_FALSE(store.hasPending());
    EXPECT_EQ(store.getInt("key " + std::to_string(frame)), frame);
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];
}

TEST_F(StoreFaultTest, FolderInThePlaceOfTheFileIsLeftAlone)
{
    fs::create_directory(file());
    {
        Store store(dir_, log_, settings_);
        EXPECT_TRUE(store.cannotSave());
        store.setInt("a", 1);
        store.commit();
        // The value comes from memory, as there is no file it could have gone to.
        EXPECT_EQ(store.getInt("a"), 1);
    }
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_TRUE(nothingMovedAside());
}

TEST_F(StoreFaultTest, SmallDiskHoldsEveryFrameOfWritesAndLosesNothingWhileFull)
{
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "checkpoints on the worker" : "checkpoints on the frame");
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        settings_.backgroundCheckpoints = background;
        playOnSmallDisk();
    }
}

void StoreFaultTest::playOnSmallDisk()
{
    FaultyDisk disk;
    disk.folder = dir_;
    // At just one logged page a frame, 3000 frames would write 3000 * 4120 bytes, nearly twelve
    // times this capacity. The log has to be copied back and started again during play for the
    // writes to fit.
    disk.capacity = 1024 * 1024;
    constexpr int frames = 3000;
    bool sawFull = false;
    {
        Store store(dir_, log_, settings_);
        for (int frame = 0; frame < frames; ++frame) {
            store.setInt("key " + std::to_string(frame), frame);
            store.setFloat("Time", static_cast<float>(frame));
            // The disk fills up for a while in the middle of play.
            disk.failWrites = frame >= 1000 && frame < 1200 ? SQLITE_FULL : SQLITE_OK;
            store.commit();
            if (disk.failWrites != SQLITE_OK) {
                // Frames as long as in play, so that commits meet the full disk.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Saving fails only once the disk is full.
            if (store.cannotSave()) {
                // Also catches a log that outgrew the capacity on its own, since that would make
                // saving fail before the disk is filled on purpose.
                ASSERT_GE(frame, 1000);
                sawFull = true;
            }
        }
        // And works again soon after there is room.
        for (int wait = 0; store.cannotSave() && wait < 5000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            store.commit();
        }
        EXPECT_FALSE(store.cannotSave());
    }
    EXPECT_TRUE(sawFull);
    disk.failWrites = SQLITE_OK;
    // Opened through the same disk with its writes working again. Keys set in frames 1000 to 1199,
    // while writes failed, must be there like the rest.
    Store reopened(dir_, log_);
    for (int frame = 0; frame < frames; ++frame) {
        ASSERT_EQ(reopened.getInt("key " + std::to_string(frame), -1), frame);
    }
    EXPECT_EQ(reopened.getFloat("Time"), static_cast<float>(frames - 1));
}

TEST_F(StoreFaultTest, StoredIntThatDoesNotFitReadsAsTheDefault)
{
    save(1);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        // The value column has no declared type, so SQLite keeps these as given. 99999999999 is
        // far above the largest int, -2147483649 is one below the smallest, 'many' is text under
        // the kind used for ints, and 2147483647 is the largest that still fits.
        ASSERT_EQ(sqlite3_exec(db,
                      "INSERT INTO kv VALUES('UserCash', 0, 99999999999), ('low', 0, -2147483649),"
                      " ('text', 0, 'many'), ('max', 0, 2147483647)",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    Store store(dir_, log_);
    // Each default differs from the others, so a result shows which call it came from.
    EXPECT_EQ(store.getInt("UserCash", 5), 5);
    EXPECT_EQ(store.getInt("low", 6), 6);
    EXPECT_EQ(store.getInt("text", 7), 7);
    EXPECT_EQ(store.getInt("max"), 2147483647);
    EXPECT_EQ(store.getInt("key 0", -1), 0);
    // One line for each of the three values that could not be read as an int; the largest int and
    // key 0 add none.
    ASSERT_EQ(log_.lines().size(), 3u);
    EXPECT_NE(log_.lines()[0].find("99999999999"), std::string::npos) << log_.lines()[0];
    EXPECT_TRUE(nothingMovedAside());
}

} // namespace
