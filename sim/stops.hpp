// How a run on the sim stops short of the program's own end.
#pragma once

#include <stdexcept>

namespace sim {

// The program waits for something that will never come (a key the script never gives, a lock that
// nobody lets go), or keeps looking for keys without ever waiting, which virtual time would never
// end.
class SimStalled : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The virtual clock reached the time limit.
class SimTimeLimit : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program was killed between two calls of its files (kill -9, a power cut): nothing it does
// afterwards reaches them.
struct Killed {};

}  // namespace sim
