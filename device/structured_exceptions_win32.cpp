// Catching the device library's structured exceptions, in both Windows
// builds.
//
// How: a frame-based handler registered around the call, not a vectored
// one. A vectored handler is asked first, before any frame, about every
// exception the process raises, also those the library raises and handles
// itself (a library that probes memory under __try, or uses C++ exceptions
// internally): it cannot tell those from the ones that would end the
// process. A handler on the frame that calls the library is asked only about
// what the library's own frames passed on, as __try/__except would be. GCC
// has no __try/__except, so the calling frame is written here in assembly,
// once per processor, because the two register their handlers differently:
//  - x86-64 finds a frame's handler in the unwind tables: velmorix_seh_call
//    names velmorix_seh_handler in its own (.seh_handler). The handler
//    unwinds to the frame with RtlUnwindEx, which runs the library's
//    termination handlers and its C++ destructors, and resumes at the frame's
//    landing point with the frame's registers.
//  - i686 chains handlers through records on the stack, headed at fs:[0]:
//    velmorix_seh_call pushes one record for the length of the call. The
//    handler unwinds the records below it with RtlUnwind and then resumes the
//    frame itself (velmorix_seh_resume): the stack pointer set back to the
//    record, the record taken off the chain, the saved registers restored.
// C++ exceptions keep their way: on x86-64 GCC throws them as structured
// exceptions too, and the handler passes those on, so that they unwind
// through the frame to whoever catches them; on i686 GCC unwinds by DWARF
// tables, which the frame written here does not have, so the body catches a
// C++ exception before it reaches the frame and it is thrown again after.
#include "device/structured_exceptions.h"

#include <windows.h>

#include <malloc.h>  // _resetstkoflw

#include <cstdio>
#include <exception>

#include "common/failure.h"
#include "common/wide_text.h"

namespace {

struct ShieldedCall {
    void (*invoke)(void*);
    void* call;
    std::exception_ptr cxx;  // i686: a C++ exception that left the call
    device::CaughtException caught;
};

}  // namespace

extern "C" {

// The frame around the call (assembly below): calls velmorix_seh_body(call)
// and returns 0, or 1 when velmorix_seh_handler ended the call.
int velmorix_seh_call(ShieldedCall* call);

__attribute__((used)) void velmorix_seh_body(ShieldedCall* call)
{
#ifdef _WIN64
    call->invoke(call->call);
#else
    try {
        call->invoke(call->call);
    } catch (...) {
        call->cxx = std::current_exception();
    }
#endif
}

}  // extern "C"

namespace {

void Keep(const EXCEPTION_RECORD& record, const CONTEXT& context, device::CaughtException& caught)
{
    caught.code = record.ExceptionCode;
    caught.address = record.ExceptionAddress;
    caught.parameters =
        record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters : EXCEPTION_MAXIMUM_PARAMETERS;
    for (DWORD i = 0; i < caught.parameters; ++i)
        caught.information[i] = record.ExceptionInformation[i];
#ifdef _WIN64
    caught.mxcsrKnown = (context.ContextFlags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT;
    caught.mxcsr = context.MxCsr;
#else
    // The FXSAVE image: MXCSR at byte 24.
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) == CONTEXT_EXTENDED_REGISTERS) {
        caught.mxcsrKnown = true;
        caught.mxcsr = static_cast<std::uint32_t>(context.ExtendedRegisters[24]) |
                       static_cast<std::uint32_t>(context.ExtendedRegisters[25]) << 8 |
                       static_cast<std::uint32_t>(context.ExtendedRegisters[26]) << 16 |
                       static_cast<std::uint32_t>(context.ExtendedRegisters[27]) << 24;
    }
#endif
}

}  // namespace

#ifdef _WIN64

namespace {

// GCC's own C++ exceptions on x86-64: thrown (0x20), a cleanup resumed
// (0x21), a forced unwind (0x22), each with "GCC" in the lower bytes.
bool IsGccUnwinding(DWORD code)
{
    return (code & 0x00FFFFFFu) == 0x00474343u && (code >> 24) >= 0x20 && (code >> 24) <= 0x22;
}

}  // namespace

extern "C" void velmorix_seh_landing();

// The frame: 32 bytes of the callee's home space, then the ShieldedCall*,
// where the handler finds it from the frame's address (the stack pointer
// after the prologue).
__asm__("\t.text\n"
        "\t.globl velmorix_seh_call\n"
        "\t.def velmorix_seh_call; .scl 2; .type 32; .endef\n"
        "\t.seh_proc velmorix_seh_call\n"
        "velmorix_seh_call:\n"
        "\tsubq $40, %rsp\n"
        "\t.seh_stackalloc 40\n"
        "\t.seh_endprologue\n"
        "\t.seh_handler velmorix_seh_handler, @except\n"
        "\tmovq %rcx, 32(%rsp)\n"
        "\tcall velmorix_seh_body\n"
        "\txorl %eax, %eax\n"
        "\taddq $40, %rsp\n"
        "\tret\n"
        "\t.globl velmorix_seh_landing\n"
        "velmorix_seh_landing:\n"
        "\tmovl $1, %eax\n"
        "\taddq $40, %rsp\n"
        "\tret\n"
        "\t.seh_endproc\n");

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION velmorix_seh_handler(EXCEPTION_RECORD* record, void* frame,
                                                                            CONTEXT* context, void* dispatcher)
{
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
        IsGccUnwinding(record->ExceptionCode))
        return ExceptionContinueSearch;
    ShieldedCall* call = *reinterpret_cast<ShieldedCall**>(static_cast<char*>(frame) + 32);
    Keep(*record, *context, call->caught);
    RtlUnwindEx(frame, reinterpret_cast<void*>(&velmorix_seh_landing), record, reinterpret_cast<void*>(1), context,
                static_cast<DISPATCHER_CONTEXT*>(dispatcher)->HistoryTable);
    return ExceptionContinueSearch;  // not reached: RtlUnwindEx resumes at the landing point
}

#else

extern "C" [[noreturn]] void velmorix_seh_resume(void* record);

// The frame (cdecl): the caller's ebp, ebx, esi, edi saved, then the record
// {next record, handler, ShieldedCall*} at the head of the chain.
__asm__("\t.text\n"
        "\t.globl _velmorix_seh_call\n"
        "\t.def _velmorix_seh_call; .scl 2; .type 32; .endef\n"
        "_velmorix_seh_call:\n"
        "\tpushl %ebp\n"
        "\tmovl %esp, %ebp\n"
        "\tpushl %ebx\n"
        "\tpushl %esi\n"
        "\tpushl %edi\n"
        "\tpushl 8(%ebp)\n"
        "\tpushl $_velmorix_seh_handler\n"
        "\tpushl %fs:0\n"
        "\tmovl %esp, %fs:0\n"
        "\tpushl 8(%ebp)\n"
        "\tcall _velmorix_seh_body\n"
        "\taddl $4, %esp\n"
        "\txorl %eax, %eax\n"
        "L_velmorix_seh_leave:\n"
        "\tpopl %ecx\n"
        "\tmovl %ecx, %fs:0\n"
        "\taddl $8, %esp\n"
        "\tpopl %edi\n"
        "\tpopl %esi\n"
        "\tpopl %ebx\n"
        "\tpopl %ebp\n"
        "\tret\n"
        // Back in the frame after the handler: the record is the stack's top
        // again, everything below it is given up.
        "\t.globl _velmorix_seh_resume\n"
        "\t.def _velmorix_seh_resume; .scl 2; .type 32; .endef\n"
        "_velmorix_seh_resume:\n"
        "\tmovl 4(%esp), %esp\n"
        "\tcld\n"
        "\tmovl $1, %eax\n"
        "\tjmp L_velmorix_seh_leave\n");

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION velmorix_seh_handler(EXCEPTION_RECORD* record, void* frame,
                                                                            CONTEXT* context, void*)
{
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
        return ExceptionContinueSearch;
    ShieldedCall* call = static_cast<ShieldedCall**>(frame)[2];
    Keep(*record, *context, call->caught);
    RtlUnwind(frame, nullptr, record, nullptr);
    velmorix_seh_resume(frame);
}

#endif

namespace device {

namespace {

struct Name {
    DWORD code;
    const char* text;
};

// The exceptions by name, in the words the program uses for its own
// floating-point failures (common/failure.h) where they are the same.
constexpr Name kNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "Zugriffsverletzung"},
    {EXCEPTION_IN_PAGE_ERROR, "Seitenfehler beim Einlesen"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "Ungültiger Befehl"},
    {EXCEPTION_PRIV_INSTRUCTION, "Privilegierte Anweisung"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Division durch Null"},
    {EXCEPTION_INT_OVERFLOW, "Ganzzahlüberlauf"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Bereichsüberschreitung"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, common::kZeroDivide},
    {EXCEPTION_FLT_INVALID_OPERATION, common::kInvalidOp},
    {EXCEPTION_FLT_OVERFLOW, common::kOverflow},
    {EXCEPTION_FLT_UNDERFLOW, "Gleitkommaunterlauf"},
    {EXCEPTION_FLT_INEXACT_RESULT, "Ungenaues Gleitkommaergebnis"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "Denormalisierter Gleitkommaoperand"},
    {EXCEPTION_FLT_STACK_CHECK, "Gleitkomma-Stapelfehler"},
    {EXCEPTION_STACK_OVERFLOW, "Stapelüberlauf"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "Falsch ausgerichtete Daten"},
    {EXCEPTION_BREAKPOINT, "Haltepunkt"},
    {EXCEPTION_SINGLE_STEP, "Einzelschritt"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "Nicht fortsetzbare Exception"},
    {EXCEPTION_INVALID_DISPOSITION, "Ungültige Exception-Behandlung"},
    {0xE06D7363u, "C++-Exception (Visual C++)"},
};

// An SSE trap (STATUS_FLOAT_MULTIPLE_TRAPS or _FAULTS) by the first flag
// that is raised and not masked in MXCSR: flag bit b, its mask bit b + 7.
struct SseFlag {
    unsigned bit;
    const char* text;
};
constexpr SseFlag kSseFlags[] = {
    {0, common::kInvalidOp},
    {2, common::kZeroDivide},
    {3, common::kOverflow},
    {4, "Gleitkommaunterlauf"},
    {1, "Denormalisierter Gleitkommaoperand"},
    {5, "Ungenaues Gleitkommaergebnis"},
};

constexpr DWORD kFloatMultipleFaults = 0xC00002B4u;
constexpr DWORD kFloatMultipleTraps = 0xC00002B5u;

std::string Hex(std::uintptr_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string Address(const void* address)
{
    return Hex(reinterpret_cast<std::uintptr_t>(address), static_cast<int>(2 * sizeof(void*)));
}

std::string NameOf(const CaughtException& caught)
{
    if (caught.code == kFloatMultipleFaults || caught.code == kFloatMultipleTraps) {
        if (caught.mxcsrKnown) {
            for (const SseFlag& flag : kSseFlags) {
                if ((caught.mxcsr >> flag.bit & 1u) != 0 && (caught.mxcsr >> (flag.bit + 7) & 1u) == 0)
                    return flag.text;
            }
        }
        return "Gleitkommafehler";
    }
    for (const Name& name : kNames) {
        if (name.code == caught.code)
            return name.text;
    }
    return "Externe Exception " + Hex(caught.code, 8);
}

// The file name, without its folder, of the module that holds `address`;
// empty when none does.
std::string ModuleAt(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring_view name(path, n);
    if (const std::size_t folder = name.find_last_of(L"\\/"); folder != std::wstring_view::npos)
        name.remove_prefix(folder + 1);
    return common::Utf8(name);
}

// An access violation's kind of access, in the system's first parameter.
const char* AccessOf(std::uintptr_t kind)
{
    switch (kind) {
    case 0:
        return "Lesen";
    case 1:
        return "Schreiben";
    case 8:
        return "Ausführen";
    default:
        return "Zugriff";
    }
}

}  // namespace

std::string ExceptionText(const CaughtException& caught, const void* entryPoint)
{
    std::string text = NameOf(caught) + " bei Adresse " + Address(caught.address);
    const std::string where = ModuleAt(caught.address);
    text += where.empty() ? " außerhalb jedes Moduls" : " in Modul '" + where + "'";
    const std::string called = entryPoint != nullptr ? ModuleAt(entryPoint) : std::string();
    if (!called.empty() && called != where)
        text += " beim Aufruf von '" + called + "'";
    if ((caught.code == EXCEPTION_ACCESS_VIOLATION || caught.code == EXCEPTION_IN_PAGE_ERROR) && caught.parameters >= 2)
        text += std::string(". ") + AccessOf(caught.information[0]) + " von Adresse " +
                Address(reinterpret_cast<const void*>(caught.information[1]));
    return text;
}

void CallShielded(void (*invoke)(void* call), void* call, const void* entryPoint)
{
    ShieldedCall shielded{invoke, call, {}, {}};
    if (velmorix_seh_call(&shielded) != 0) {
        // The interrupted computation may have left values on the x87
        // stack and exception flags pending.
        __asm__ volatile("fninit" : : : "memory");
        if (shielded.caught.code == EXCEPTION_STACK_OVERFLOW)
            _resetstkoflw();  // the stack's guard page again, for the next overflow
        throw common::Failure(ExceptionText(shielded.caught, entryPoint));
    }
    if (shielded.cxx)
        std::rethrow_exception(shielded.cxx);
}

}  // namespace device
