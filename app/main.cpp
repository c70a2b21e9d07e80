#include <cstdio>

int main(int, char**)
{
    std::puts("Zentu: the geometry and utility libraries are built; the program's window is not built yet.");
    return 0;
}
