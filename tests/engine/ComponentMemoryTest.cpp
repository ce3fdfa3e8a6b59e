#include "engine/scene/Component.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A component carrying N bytes that it fills with its own mark.
class Marked : public eng::Component {
public:
    virtual bool intact() const = 0;
};

template <size_t N>
class Payload : public Marked {
public:
    explicit Payload(uint8_t mark) : mark_(mark)
    {
        for (uint8_t& b : bytes_) {
            b = mark;
        }
    }
    bool intact() const override
    {
        for (uint8_t b : bytes_) {
            if (b != mark_) {
                return false;
            }
        }
        return true;
    }

private:
    uint8_t mark_;
    uint8_t bytes_[N];
};

std::unique_ptr<Marked> make(size_t kind, uint8_t mark)
{
    switch (kind % 7) {
    case 0: return std::make_unique<Payload<1>>(mark);
    case 1: return std::make_unique<Payload<9>>(mark);
    case 2: return std::make_unique<Payload<16>>(mark);
    case 3: return std::make_unique<Payload<200>>(mark);
    case 4: return std::make_unique<Payload<960>>(mark); // the largest size that comes from slabs
    case 5: return std::make_unique<Payload<1100>>(mark);
    default: return std::make_unique<Payload<5000>>(mark);
    }
}

TEST(ComponentMemory, ComponentsOfEverySizeKeepTheirBytesThroughFreesAndReuse)
{
    std::vector<std::unique_ptr<Marked>> live;
    for (size_t i = 0; i < 3000; ++i) {
        live.push_back(make(i, static_cast<uint8_t>(i)));
    }
    // Free every third, then make as many again: the new ones take the freed blocks.
    for (size_t i = 0; i < live.size(); i += 3) {
        live[i].reset();
    }
    for (size_t i = 0; i < live.size(); i += 3) {
        live[i] = make(i, static_cast<uint8_t>(i + 101));
    }
    for (size_t i = 0; i < live.size(); ++i) {
        ASSERT_TRUE(live[i]->intact()) << "component " << i;
    }
    // A freed block goes to the next component of its size.
    const void* freed = live[3].get();
    live[3].reset();
    EXPECT_EQ(static_cast<const void*>(make(3, 7).get()), freed);
}

TEST(ComponentMemory, ComponentsMadeInARowSitSideBySide)
{
    std::vector<std::unique_ptr<Marked>> row;
    for (int i = 0; i < 40; ++i) {
        row.push_back(std::make_unique<Payload<424>>(static_cast<uint8_t>(i)));
    }
    int adjacent = 0;
    for (size_t i = 1; i < row.size(); ++i) {
        const auto gap = reinterpret_cast<uintptr_t>(row[i].get()) - reinterpret_cast<uintptr_t>(row[i - 1].get());
        adjacent += gap == (sizeof(Payload<424>) + 15) / 16 * 16 ? 1 : 0;
    }
    // One slab holds more than a hundred of these: at most one step to a new slab.
    EXPECT_GE(adjacent, static_cast<int>(row.size()) - 2);
}

} // namespace
