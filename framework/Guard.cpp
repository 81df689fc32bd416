#include "framework/Guard.h"

namespace fw {
namespace {

// An exception registration record of the 32-bit Windows handler chain (fs:[0]) followed by what
// the handler needs to come back to RunGuarded.
struct GuardFrame {
  GuardFrame* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp's buffer
  DWORD code;
};

GuardFrame* ChainHead() {
  GuardFrame* head;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(GuardFrame* head) { __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory"); }

// Reached only by exceptions that every handler registered below this frame declined: the thread
// would end the process next. The frames below are unwound (their handlers see the unwind), then
// control goes back to the point RunGuarded saved.
EXCEPTION_DISPOSITION __cdecl OnUnhandled(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* guard = static_cast<GuardFrame*>(frame);
  guard->code = record->ExceptionCode;
  ::RtlUnwind(frame, nullptr, record, nullptr);
  __builtin_longjmp(guard->resume, 1);
}

}  // namespace

bool RunGuarded(const std::function<void()>& task, DWORD* code) {
  static_assert(sizeof(void*) == 4, "the handler chain through fs:[0] is the 32-bit one");
  // The frame lives in memory (its address is in the chain), and __builtin_setjmp makes the
  // compiler read it from there again after the jump back.
  GuardFrame storage{};
  GuardFrame* frame = &storage;
  frame->handler = reinterpret_cast<void*>(&OnUnhandled);
  frame->next = ChainHead();
  if (__builtin_setjmp(frame->resume)) {
    SetChainHead(frame->next);
    if (code) *code = frame->code;
    return false;
  }
  SetChainHead(frame);
  task();
  SetChainHead(frame->next);
  return true;
}

}  // namespace fw
