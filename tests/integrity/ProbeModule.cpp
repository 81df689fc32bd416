// A tiny module for the guarded load.
extern "C" int __stdcall Probe() { return 42; }
