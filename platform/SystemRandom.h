// Random bytes from the system's generator, good for identifiers no one can guess.
#pragma once
#include <cstddef>

// Fills the buffer; false when the system has no random bytes to give.
bool FillRandomBytes(void* buffer, std::size_t size);
