#pragma once
#include "engine/scene/Engine.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneDesc.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

// An asynchronous load in flight: the file is parsed (on a thread where there are threads),
// then the objects are built a budget per frame into a scene that is not live yet.
class SceneLoad {
public:
    SceneEntry entry;
    int buildIndex = -1;
    std::shared_ptr<AsyncLoad> op;
    std::thread worker;
    std::mutex mutex;
    std::atomic<bool> parsed{false};
    Parsed<std::shared_ptr<const SceneDesc>> result;
    std::unique_ptr<Scene> staged;
    std::unique_ptr<Instantiator> builder;

    ~SceneLoad()
    {
        if (worker.joinable()) {
            worker.join();
        }
    }

    void parse(const std::filesystem::path& templatesDir)
    {
        auto text = readTextFile(entry.file);
        Parsed<std::shared_ptr<const SceneDesc>> r;
        if (!text) {
            r.error = "scene file " + entry.file.string() + " cannot be read";
        } else {
            r = readScene(*text, entry.file.string(), templatesDir);
        }
        std::lock_guard<std::mutex> lock(mutex);
        result = std::move(r);
        parsed = true;
    }
};

} // namespace eng
