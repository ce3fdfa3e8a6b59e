#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

namespace {

// Inputs where glibc's own float functions give another last bit than the double ones rounded.
TEST(FloatTrigTest, FloatFunctionsAreTheDoubleOnesRoundedOnce)
{
    float (*volatile sine)(float) = sinf;
    float (*volatile cosine)(float) = cosf;
    float (*volatile arc)(float, float) = atan2f;
    for (const float x : {0x1.0ba172p-7f, 0x1.2c1ff4p-7f, 0x1.57b232p-7f, 0.5f, -2.75f, 100.0f}) {
        EXPECT_EQ(sine(x), static_cast<float>(std::sin(static_cast<double>(x)))) << x;
        EXPECT_EQ(cosine(x), static_cast<float>(std::cos(static_cast<double>(x)))) << x;
        float s = 0.0f;
        float c = 0.0f;
        sincosf(x, &s, &c);
        EXPECT_EQ(s, sine(x)) << x;
        EXPECT_EQ(c, cosine(x)) << x;
    }
    for (const float y : {0x1.0002c8p-7f, 0x1.0009bcp-7f, -3.0f}) {
        EXPECT_EQ(arc(y, 1.25f), static_cast<float>(std::atan2(static_cast<double>(y), 1.25))) << y;
    }
}

// Bullet is a shared library of the system: its calls reach the program's functions, not libm's.
TEST(FloatTrigTest, SharedLibrariesCallTheProgramsFunctions)
{
    for (const char* name : {"sinf", "cosf", "sincosf", "asinf", "acosf", "atan2f"}) {
        void* process = dlsym(RTLD_DEFAULT, name);
        void* libm = dlsym(dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD), name);
        ASSERT_NE(process, nullptr) << name;
        EXPECT_NE(process, libm) << name;
    }
}

} // namespace
