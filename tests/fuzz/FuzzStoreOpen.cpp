// Any bytes as progress.db: the store opens (moving a damaged file aside), reads, writes and
// closes, never a crash.
#include "engine/core/Log.h"
#include "engine/store/Store.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    // Made once per process and shared by the inputs that follow.
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    // Clears what the last input left, so that each starts from its own file alone.
    for (const auto& entry : fs::directory_iterator(dir)) {
        fs::remove_all(entry.path());
    }
    // The temporary stream closes at the end of the statement, so the store finds the whole file.
    std::ofstream(dir / "progress.db", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    eng::Log log;
    log.setEcho(false);
    eng::StoreSettings settings = eng::defaultStoreSettings();
    settings.backgroundCheckpoints = false;
    {
        // Closes at the end of this block, before the second store opens the same directory.
        eng::Store store(dir, log, settings);
        const int cash = store.getInt("UserCash");
        // Halving cannot overflow, whatever number the file held.
        store.setInt("UserCash", cash / 2);
        store.setFloat("Time", 1.5f);
        store.commit();
    }
    eng::Store reopened(dir, log, settings);
    // 1.5 is exact in binary, so the comparison needs no tolerance.
    if (reopened.getFloat("Time") != 1.5f && !reopened.cannotSave()) {
        __builtin_trap();
    }
    return 0;
}
