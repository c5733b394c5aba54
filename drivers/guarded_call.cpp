// A frame-based exception handler around one call, written in assembly
// because GCC has no __try/__except: on x86-64 the function's unwind data
// names the system's C handler with one scope whose filter accepts every
// exception; on i686 the call is bracketed by a registration record on the
// thread's handler chain whose handler unwinds the frames below and resumes
// at the guard's exit.
#include "drivers/guarded_call.h"

#include <windows.h>

extern "C" {
int quarls_GuardedCallImpl(void (*fn)(void*), void* argument);
}

#if defined(__x86_64__)

extern "C" LONG quarls_GuardFilter(EXCEPTION_POINTERS*, void*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

asm(R"(
    .text
    .p2align 4
    .globl quarls_GuardedCallImpl
    .def quarls_GuardedCallImpl; .scl 2; .type 32; .endef
    .seh_proc quarls_GuardedCallImpl
quarls_GuardedCallImpl:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
.Lquarls_guard_begin:
    callq *%rax
    nop
.Lquarls_guard_end:
    movl $1, %eax
    addq $40, %rsp
    ret
.Lquarls_guard_caught:
    xorl %eax, %eax
    addq $40, %rsp
    ret
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .Lquarls_guard_begin, .Lquarls_guard_end, quarls_GuardFilter, .Lquarls_guard_caught
    .text
    .seh_endproc
)");

#elif defined(__i386__)

extern "C" {
// The registration record pushed by the guard: chain link, handler, and the
// guard's frame pointer to resume with.
struct GuardRecord {
    GuardRecord* previous;
    void* handler;
    DWORD savedEbp;
};
void quarls_GuardResume(GuardRecord* record, DWORD savedEbp);

EXCEPTION_DISPOSITION __cdecl quarls_GuardHandler(EXCEPTION_RECORD* exception, void* frame,
                                                  CONTEXT*, void*) {
    if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    // Let the frames between the fault and the guard clean up, then leave
    // through the guard's exit; this never returns.
    RtlUnwind(frame, nullptr, exception, nullptr);
    auto* record = static_cast<GuardRecord*>(frame);
    quarls_GuardResume(record, record->savedEbp);
    return ExceptionContinueSearch;
}
}

asm(R"(
    .text
    .p2align 4
    .globl _quarls_GuardedCallImpl
    .def _quarls_GuardedCallImpl; .scl 2; .type 32; .endef
_quarls_GuardedCallImpl:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    pushl $_quarls_GuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 12(%ebp)
    call *8(%ebp)
    addl $4, %esp
    movl $1, %eax
Lquarls_guard_exit:
    popl %ecx
    movl %ecx, %fs:0
    addl $8, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .globl _quarls_GuardResume
    .def _quarls_GuardResume; .scl 2; .type 32; .endef
_quarls_GuardResume:
    movl 8(%esp), %ebp
    movl 4(%esp), %esp
    xorl %eax, %eax
    jmp Lquarls_guard_exit
)");

#endif

namespace quarls {

bool CallGuarded(void (*fn)(void*), void* argument) {
    return quarls_GuardedCallImpl(fn, argument) != 0;
}

}  // namespace quarls
