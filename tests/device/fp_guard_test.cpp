// The program's floating-point control words survive the device library: its
// load and each of its four entry points, called as the program calls them.
// Beside this test lies a library that changes both control words at load
// and in every call (fp_changing_library.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "common/failure.h"
#include "common/fp.h"
#include "device/library.h"
#include "tests/device/fp_changing_library.h"

namespace {

namespace fp = common::fp;

// Compares both words at once, printed in hexadecimal.
testing::AssertionResult Same(const fp::ControlWords& expected, const fp::ControlWords& actual)
{
    if (expected.x87 == actual.x87 && expected.mxcsr == actual.mxcsr)
        return testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "x87 %#06x, MXCSR %#06x; expected x87 %#06x, MXCSR %#06x", actual.x87,
                  actual.mxcsr, expected.x87, expected.mxcsr);
    return testing::AssertionFailure() << text;
}

// The rules work as the program needs them: a 64-bit mantissa in the
// intermediate and a NaN comparison that fails with a message, not a trap.
void ExpectRulesHold()
{
    EXPECT_EQ(fp::store(fp::sub(fp::add(1e16, 1), 1e16)), 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(fp::eq(nan, 0), common::Failure);
    EXPECT_EQ(fp::store(fp::div(1, 3)), 1.0 / 3.0);
}

class FpGuard : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fp::UseProgramControlWords();
        const fp::ControlWords before = fp::GetControlWords();
        ASSERT_TRUE(device::LoadModule(module_, "quellvanz.dll"));
        loadKept_ = Same(before, fp::GetControlWords());
        fp::UseProgramControlWords();
    }

    void SetUp() override
    {
        ASSERT_NE(module_, 0u);
        fp::UseProgramControlWords();
    }

    template <typename F>
    F entry(const char* name)
    {
        bool all = true;
        const auto f = reinterpret_cast<F>(device::GetModuleSymbolEx(module_, name, all));
        EXPECT_TRUE(all) << name;
        return f;
    }

    static inline device::ModuleHandle module_ = 0;
    static inline testing::AssertionResult loadKept_ = testing::AssertionSuccess();
};

TEST_F(FpGuard, LoadKeepsTheProgramsControlWords)
{
    EXPECT_TRUE(loadKept_);
    ExpectRulesHold();
}

// Without the guard the library's words stay: the library does change them,
// so the tests below can see a guard that does nothing.
TEST_F(FpGuard, UnguardedCallLeavesTheLibrarysWords)
{
    const auto USBClose = entry<qv_USBClose_fn>("USBClose");
    USBClose();
    const fp::ControlWords after = fp::GetControlWords();
    fp::UseProgramControlWords();
    EXPECT_TRUE(Same(fp::ControlWords{kFpLibraryX87InCall, kFpLibraryMxcsrInCall}, after));
}

TEST_F(FpGuard, EveryEntryPointCalledUnderTheGuardKeepsThem)
{
    const fp::ControlWords before = fp::GetControlWords();

    double r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0;
    device::CallEntryPoint(entry<qv_install_fn>("install"), 0.0, 0.0, &r3, &r4, &r5, &r6, &r7);
    EXPECT_TRUE(Same(before, fp::GetControlWords())) << "install";

    double v[40] = {};
    double* p = v;
    device::CallEntryPoint(entry<qv_sensorwert_fn>("sensorwert"), p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7,
                           p + 8, p + 9, p + 10, p + 11, p + 12, p + 13, p + 14, p + 15, p + 16, p + 17, p + 18, p + 19,
                           p + 20, p + 21, p + 22, p + 23, p + 24, p + 25, p + 26, p + 27, p + 28, p + 29, p + 30,
                           p + 31, p + 32, p + 33, p + 34, p + 35, p + 36, p + 37, p + 38, p + 39);
    EXPECT_TRUE(Same(before, fp::GetControlWords())) << "sensorwert";
    EXPECT_EQ(v[0], 1500.0);
    EXPECT_EQ(v[36], 1.0);

    device::CallEntryPoint(entry<qv_Ref_punkt_anfahren_fn>("Ref_punkt_anfahren"), 3.0);
    EXPECT_TRUE(Same(before, fp::GetControlWords())) << "Ref_punkt_anfahren";

    device::CallEntryPoint(entry<qv_USBClose_fn>("USBClose"));
    EXPECT_TRUE(Same(before, fp::GetControlWords())) << "USBClose";

    ExpectRulesHold();
}

// A caller that keeps other words than the program's gets its own back.
TEST_F(FpGuard, GuardRestoresWhateverTheCallerHad)
{
    const fp::ControlWords own{0x037F, 0x1F80 | 0x0001};  // an invalid-operation flag standing
    fp::SetControlWords(own);
    device::CallEntryPoint(entry<qv_USBClose_fn>("USBClose"));
    const fp::ControlWords after = fp::GetControlWords();
    fp::UseProgramControlWords();
    EXPECT_TRUE(Same(own, after));
}

}  // namespace
