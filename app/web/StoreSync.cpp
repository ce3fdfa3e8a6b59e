/*
 * Decides when the page copies the store, by comparing the store's write count with the count at
 * the last copy.
 */
#include "app/web/StoreSync.h"

#include "engine/store/Store.h"

#include <emscripten/emscripten.h>

namespace app {

namespace {
EM_JS(void, pageSyncStore, (), { Module.gameStore.sync(); });
} // namespace

StoreSyncSettings defaultStoreSyncSettings()
{
    StoreSyncSettings s;
    s.minimumSeconds = 0.3;
    return s;
}

void StoreSync::afterFrame(const eng::Store& store, double nowSeconds)
{
    // lastCopy_ starts far in the past, so the first write is copied without waiting; later ones
    // wait out the interval.
    if (store.fileWrites() != copiedWrites_ && nowSeconds - lastCopy_ >= settings_.minimumSeconds) {
        copy(store, nowSeconds);
    }
}

void StoreSync::flush(const eng::Store& store, double nowSeconds)
{
    if (store.fileWrites() != copiedWrites_) {
        copy(store, nowSeconds);
    }
}

void StoreSync::copy(const eng::Store& store, double nowSeconds)
{
    copiedWrites_ = store.fileWrites();
    lastCopy_ = nowSeconds;
    pageSyncStore();
}

} // namespace app
