// One-way pipes between the program and its child processes, and the waits on them. Both ends of
// a pipe close on exec; -1 stands for no end.
#pragma once
#include <cstddef>

struct PipeEnds {
    int read = -1;
    int write = -1;
};

// False when the system has no pipe to give.
bool OpenPipe(PipeEnds& ends);
// Closes the end, when there is one, and leaves -1.
void ClosePipeEnd(int& end);
void ClosePipe(PipeEnds& ends);
// Writes every byte, again after a signal; false when the reading end has gone.
bool WriteToPipe(int end, const void* data, std::size_t size);

// ReadFromPipe found a byte on its wake pipe.
constexpr long PipeWoken = -1;
// Reads what the pipe has. With a wake end (not -1) it waits until bytes come, the pipe ends or
// the wake pipe has a byte (PipeWoken: checked first); without one it only takes what is there
// now. The number of bytes read, or 0 when the pipe has ended (every writer closed it), nothing
// was there or the pipe failed.
long ReadFromPipe(int end, int wake, char* buffer, std::size_t size);
