// fontconfig keeps its font list for the life of the process; the sanitizer build should not call that a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
