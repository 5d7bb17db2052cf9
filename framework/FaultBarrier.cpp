#include "framework/FaultBarrier.h"

#include "Platform/Windows.h"

extern "C"
{
    // The filter of the barrier's scope: processor faults end at the barrier;
    // everything else, the compiler's own C++ exceptions included, goes on
    // searching.
    LONG FaultBarrierFilter( EXCEPTION_POINTERS* pointers, void* )
    {
        switch( pointers->ExceptionRecord->ExceptionCode )
        {
            case EXCEPTION_ACCESS_VIOLATION:
            case EXCEPTION_IN_PAGE_ERROR:
            case EXCEPTION_DATATYPE_MISALIGNMENT:
            case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            case EXCEPTION_ILLEGAL_INSTRUCTION:
            case EXCEPTION_PRIV_INSTRUCTION:
            case EXCEPTION_INT_DIVIDE_BY_ZERO:
            case EXCEPTION_INT_OVERFLOW:
                return EXCEPTION_EXECUTE_HANDLER;
            default:
                return EXCEPTION_CONTINUE_SEARCH;
        }
    }
}

// The compiler has no structured exception handling of its own, so the
// barrier is one function written out with the platform's x64 unwind data: a
// scope around the call to body whose filter is FaultBarrierFilter and whose
// handler answers false. The platform's C scope handler unwinds the frames of
// a fault to the handler's address with this frame's stack pointer.
__asm__( "\t.text\n"
         "\t.globl FaultBarrierCall\n"
         "\t.def FaultBarrierCall; .scl 2; .type 32; .endef\n"
         "\t.seh_proc FaultBarrierCall\n"
         "FaultBarrierCall:\n"
         "\tsubq $40, %rsp\n" // the callee's home space, and the stack kept 16-byte aligned
         "\t.seh_stackalloc 40\n"
         "\t.seh_endprologue\n"
         "\t.seh_handler __C_specific_handler, @except\n"
         "\t.seh_handlerdata\n"
         "\t.long 1\n"
         "\t.rva .LFaultBarrierBegin, .LFaultBarrierEnd, FaultBarrierFilter, .LFaultBarrierFault\n"
         "\t.text\n"
         ".LFaultBarrierBegin:\n"
         "\tmovq %rcx, %rax\n"
         "\tmovq %rdx, %rcx\n"
         "\tcall *%rax\n"
         "\tnop\n" // the return address lies inside the scope
         ".LFaultBarrierEnd:\n"
         "\tmovl $1, %eax\n"
         "\taddq $40, %rsp\n"
         "\tret\n"
         ".LFaultBarrierFault:\n"
         "\txorl %eax, %eax\n"
         "\taddq $40, %rsp\n"
         "\tret\n"
         "\t.seh_endproc\n" );
