#pragma once
#include <cstdint>

namespace eng {
class Store;
}

namespace app {

struct StoreSyncSettings {
    double minimumSeconds; // between two copies of the saved progress
};

StoreSyncSettings defaultStoreSyncSettings();

// Keeps the page's saved progress in IndexedDB: the store's file lives in the page's memory file
// system, which the page copies to IndexedDB after a frame that wrote it, at most once per
// minimumSeconds, and at once when it is hidden or the game quits.
class StoreSync {
public:
    explicit StoreSync(StoreSyncSettings settings = defaultStoreSyncSettings()) : settings_(settings) {}

    // After each frame, with the page's clock in seconds.
    void afterFrame(const eng::Store& store, double nowSeconds);
    // Copies now whatever was written since the last copy.
    void flush(const eng::Store& store, double nowSeconds);

private:
    void copy(const eng::Store& store, double nowSeconds);

    StoreSyncSettings settings_;
    std::uint64_t copiedWrites_ = 0;
    double lastCopy_ = -1.0e9;
};

} // namespace app
