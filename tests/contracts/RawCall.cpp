#include "tests/contracts/RawCall.h"

// uint32_t RawCallStdcall(const void* fn, const uint32_t* words, int count, int* stackError)
// (cdecl). EDI keeps the stack pointer the caller had before pushing; both calling conventions
// preserve EDI, so after the call ESP - EDI is what the callee failed to pop. A callee that takes
// more arguments than were pushed reads (and may write) the words above them: 64 bytes of scratch
// there keep it off the saved registers.
asm(R"(
  .text
  .globl _RawCallStdcall
_RawCallStdcall:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  subl $64, %esp
  movl %esp, %edi
1:
  testl %ecx, %ecx
  jz 2f
  movl -4(%esi,%ecx,4), %eax
  pushl %eax
  decl %ecx
  jmp 1b
2:
  call *8(%ebp)
  movl %esp, %ecx
  subl %edi, %ecx
  movl %edi, %esp
  addl $64, %esp
  movl 20(%ebp), %ebx
  movl %ecx, (%ebx)
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret
)");

extern "C" std::uint32_t RawCallStdcall(const void* fn, const std::uint32_t* words, int count, int* stackError);

namespace rawcall {

Result CallWords(const void* function, const std::vector<std::uint32_t>& words) {
  Result r{};
  r.value = RawCallStdcall(function, words.data(), static_cast<int>(words.size()), &r.stackError);
  return r;
}

}  // namespace rawcall
