// Structured exceptions raised inside the device library end the call as the
// program's failure (Windows): the recording library beside this test, told
// to fault in one call, as a faulty library would. After each fault the
// control words are the program's, the library's calls are recorded, and
// the next call goes through (the handler is in place again).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/failure.h"
#include "common/fp.h"
#include "device/guarded_call.h"
#include "device/library.h"
#include "device/structured_exceptions.h"
#include "tests/libs/recorder.h"

namespace {

namespace fp = common::fp;

// The text of the failure `call` ends in; empty when it ends without one.
template <typename Call>
std::string FailureOf(Call call)
{
    try {
        call();
    } catch (const common::Failure& failure) {
        return failure.what();
    }
    return {};
}

std::string Hex(std::uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(value));
    return text;
}

class StructuredException : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fp::UseProgramControlWords();
        ASSERT_TRUE(device::LoadModule(module_, "quellvanz.dll"));
        const device::Resolved resolved = device::ResolveEntryPoints(module_);
        ASSERT_TRUE(resolved.missing.empty());
        install_ = resolved.entry.install;
        sensorwert_ = resolved.entry.sensorwert;
        USBClose_ = resolved.entry.USBClose;
    }

    void SetUp() override
    {
        ASSERT_NE(module_, 0u);
        library_.reset();
        fp::UseProgramControlWords();
    }

    void install()
    {
        double r[5] = {};
        device::CallEntryPoint(install_, 0.0, 0.0, r, r + 1, r + 2, r + 3, r + 4);
    }
    void sensorwert()
    {
        double* p = values_;
        device::CallEntryPoint(sensorwert_, p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8, p + 9, p + 10,
                               p + 11, p + 12, p + 13, p + 14, p + 15, p + 16, p + 17, p + 18, p + 19, p + 20, p + 21,
                               p + 22, p + 23, p + 24, p + 25, p + 26, p + 27, p + 28, p + 29, p + 30, p + 31, p + 32,
                               p + 33, p + 34, p + 35, p + 36, p + 37, p + 38, p + 39);
    }
    void USBClose() { device::CallEntryPoint(USBClose_); }

    void expectProgramControlWords()
    {
        const fp::ControlWords now = fp::GetControlWords();
        EXPECT_EQ(now.x87, fp::kProgramControlWords.x87);
        EXPECT_EQ(now.mxcsr & 0xFFC0u, fp::kProgramControlWords.mxcsr & 0xFFC0u);  // masks and modes
        // Nothing of the interrupted computation left on the x87 stack: a
        // full stack would make this an invalid operation.
        EXPECT_EQ(fp::store(fp::div(1, 4)), 0.25);
    }

    static inline device::ModuleHandle module_ = 0;
    static inline qv_install_fn install_ = nullptr;
    static inline qv_sensorwert_fn sensorwert_ = nullptr;
    static inline qv_USBClose_fn USBClose_ = nullptr;
    RecorderControl library_{"quellvanz.dll"};
    double values_[kRecorderValues] = {};
};

TEST_F(StructuredException, AccessViolationInsideSensorwert)
{
    library_.setFault("sensorwert", 2, AccessViolation);
    sensorwert();
    const std::string text = FailureOf([&] { sensorwert(); });
    // Under qemu-i386 (the 32-bit wine here) the emulator reports every
    // access violation as an illegal instruction, 0xC000001D, without the
    // address accessed; a 32-bit build accepts that too.
    const std::string violation = "Zugriffsverletzung bei Adresse ";
    const bool asViolation = text.rfind(violation, 0) == 0;
#ifdef _WIN64
    EXPECT_TRUE(asViolation) << text;
#else
    EXPECT_TRUE(asViolation || text.rfind("Ungültiger Befehl bei Adresse ", 0) == 0) << text;
#endif
    EXPECT_NE(text.find(" in Modul 'quellvanz.dll'"), std::string::npos) << text;
    if (asViolation) {
        EXPECT_NE(text.find(". Schreiben von Adresse " + Hex(kRecorderFaultAddress)), std::string::npos) << text;
    }
    expectProgramControlWords();
    sensorwert();
    EXPECT_EQ(library_.calls(), "sensorwert sensorwert sensorwert");
}

TEST_F(StructuredException, RaiseExceptionInsideInstall)
{
    library_.setFault("install", 1, Raise);
    const std::string text = FailureOf([&] { install(); });
    EXPECT_EQ(text.rfind("Externe Exception E0564D58 bei Adresse ", 0), 0u) << text;
    // Raised in the system's RaiseException, on behalf of the library.
    EXPECT_NE(text.find("quellvanz.dll'"), std::string::npos) << text;
    expectProgramControlWords();
    EXPECT_EQ(library_.calls(), "install");
    EXPECT_EQ(library_.installArg(0), 0.0);
}

TEST_F(StructuredException, UnmaskedDivisionByZeroInsideUSBClose)
{
    library_.setFault("USBClose", 1, ZeroDivide);
    const std::string text = FailureOf([&] { USBClose(); });
    if (library_.calls() == "USBClose(not trapped)")
        GTEST_SKIP() << "the processor raised no floating-point trap (qemu-i386 emulates none)";
    EXPECT_EQ(text.rfind(std::string(common::kZeroDivide) + " bei Adresse ", 0), 0u) << text;
    EXPECT_NE(text.find(" in Modul 'quellvanz.dll'"), std::string::npos) << text;
    expectProgramControlWords();
    EXPECT_EQ(library_.calls(), "USBClose");
    EXPECT_EQ(library_.count("USBClose"), 1);
}

// Faults one after another: each call has its handler, none is left behind
// on the stack by the one before.
TEST_F(StructuredException, EveryFaultIsCaughtAgain)
{
    for (int n = 1; n <= 3; ++n) {
        library_.setFault("sensorwert", n, AccessViolation);
        EXPECT_FALSE(FailureOf([&] { sensorwert(); }).empty());
    }
    library_.setFault("USBClose", 1, Raise);
    EXPECT_FALSE(FailureOf([&] { USBClose(); }).empty());
    sensorwert();
    EXPECT_EQ(library_.count("sensorwert"), 4);
}

// A C++ exception from an entry point (a double inside the program) goes on
// as it is, through the handler's frame.
void QV_CALL ThrowingClose() { throw common::Failure("aus dem Gerät"); }

TEST_F(StructuredException, CppExceptionGoesOnUnchanged)
{
    EXPECT_EQ(FailureOf([] { device::CallEntryPoint(&ThrowingClose); }), "aus dem Gerät");
    expectProgramControlWords();
}

// The texts of exceptions no library here raises, from the system's record
// as it reports them.
TEST(StructuredExceptionText, NamesFromTheRecord)
{
    const void* here = reinterpret_cast<const void*>(&ThrowingClose);
    struct Case {
        std::uint32_t code;
        bool mxcsrKnown;
        std::uint32_t mxcsr;
        std::string name;
    };
    const Case cases[] = {
        // An SSE trap: its kind from the flag raised and not masked.
        {0xC00002B5u, true, (0x1F80u & ~0x0200u) | 0x0004u, common::kZeroDivide},
        {0xC00002B4u, true, (0x1F80u & ~0x0080u) | 0x0001u | 0x0020u, common::kInvalidOp},
        {0xC00002B5u, false, 0, "Gleitkommafehler"},
        {EXCEPTION_FLT_OVERFLOW, false, 0, common::kOverflow},
        {EXCEPTION_STACK_OVERFLOW, false, 0, "Stapelüberlauf"},
        {0xE06D7363u, false, 0, "C++-Exception (Visual C++)"},
        {0x12345678u, false, 0, "Externe Exception 12345678"},
    };
    for (const Case& c : cases) {
        device::CaughtException caught;
        caught.code = c.code;
        caught.address = here;
        caught.mxcsrKnown = c.mxcsrKnown;
        caught.mxcsr = c.mxcsr;
        EXPECT_EQ(device::ExceptionText(caught, here), c.name + " bei Adresse " +
                                                           Hex(reinterpret_cast<std::uintptr_t>(here)) + " in Modul '" +
                                                           "device_structured_exception_test.exe'")
            << std::hex << c.code;
    }
    device::CaughtException nowhere;
    nowhere.code = EXCEPTION_ACCESS_VIOLATION;
    nowhere.address = reinterpret_cast<const void*>(std::uintptr_t{0x20});
    nowhere.parameters = 2;
    nowhere.information[0] = 0;
    nowhere.information[1] = 0x20;
    EXPECT_EQ(device::ExceptionText(nowhere, nullptr), "Zugriffsverletzung bei Adresse " + Hex(0x20) +
                                                           " außerhalb jedes Moduls. Lesen von Adresse " + Hex(0x20));
}

}  // namespace
