// A library with thread-local storage of its own, loaded by lane_tls_probe with dlopen: its block
// on a thread is made by glibc with malloc on the thread's first use, like that of Mesa's LLVM.
thread_local char t_block[32];

extern "C" char* LaneTlsBlock()
{
    return t_block;
}
