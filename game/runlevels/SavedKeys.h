#pragma once
#include "engine/store/Store.h"

#include <string>
#include <type_traits>
#include <utility>

namespace eng {
class Engine;
}

namespace game {

// One key of the saved progress with the type it is always read and written as.
template <class T>
class SavedKey {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "the store keeps ints and floats only");

public:
    explicit SavedKey(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Lets the store's own getters and setters take the key directly.
    operator const std::string&() const { return name_; }
    bool present(const eng::Store& store) const { return store.hasKey(name_); }

    // A read with no default yields 0.
    T read(const eng::Store& store, T absent = T{}) const
    {
        if constexpr (std::is_same_v<T, int>) {
            return store.getInt(name_, absent);
        } else {
            return store.getFloat(name_, absent);
        }
    }

    void write(eng::Store& store, T value) const
    {
        if constexpr (std::is_same_v<T, int>) {
            store.setInt(name_, value);
        } else {
            store.setFloat(name_, value);
        }
    }

private:
    std::string name_;
};

using IntKey = SavedKey<int>;
using FloatKey = SavedKey<float>;

// Every key the game keeps between runs.
namespace keys {
inline const IntKey UserCash{"UserCash"};
inline const IntKey totalLevels{"totalLevels"};
inline const IntKey CurrentLevel{"CurrentLevel"};
inline const IntKey SelectedBus{"SelectedBus"};
inline const IntKey Bus2Status{"Bus2Status"};
inline const IntKey Bus3Status{"Bus3Status"};
inline const IntKey Bus4Status{"Bus4Status"};
inline const IntKey Controls{"Controls"};
inline const IntKey SelectedMode{"SelectedMode"};
inline const IntKey ShowRateDialog{"ShowRateDialog"};
inline const IntKey AlreadyRated{"AlreadyRated"};
inline const FloatKey Time{"Time"};
inline const FloatKey BusSpeed{"BusSpeed"};
inline const FloatKey JoyStickValX{"JoyStickValX"};
inline const FloatKey JoyStickValY{"JoyStickValY"};
inline const IntKey ImageName{"ImageName"};
// The game's own settings.
inline const IntKey SoundOn{"SoundOn"};

// The ownership key of character `character`: "Bus" + number + "Status" (3 gives "Bus3Status").
IntKey busStatus(int character);
} // namespace keys

// a + b, held at the int range instead of wrapping past it.
int saturatingAdd(int a, int b);
// a × b, held at the int range instead of wrapping past it.
int saturatingMultiply(int a, int b);
// The same for a value about to be written to `key`; a sum that had to be held is logged.
int savedSum(eng::Engine& engine, const IntKey& key, int a, int b);

// The character a run level shows: "SelectedBus" when it names one of the level's `characterCount`
// characters, else character 1, with a log line saying why (the key is left as it is).
int readSelectedCharacter(eng::Engine& engine, int characterCount);

} // namespace game
