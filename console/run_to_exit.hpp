// run_to_exit: the end of a program on a Console, the same for every edition: how it ended (its
// own end, a signal, a fault of ours) as the status that the edition's entry hands on.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.hpp"

namespace console {

struct RunEnd {
    int status = 0;
    int signal = 0;                             // a signal ended it: raised again once all is given back
    std::optional<std::string> internal_error;  // a fault of ours: what it was
    std::optional<Parting> parting;             // a replay parted from its record: where
};

// Runs `program` on `con` until it ends through ProgramExit (or returns: status 0), then finishes the Console
// (silence and the last picture, where a signal may still end it). A replay that parts from its record
// ends with out_of_step_status and where it parted. Any other exception is a fault of ours:
// status internal_error_status with its message, and the Console is left as it stands.
RunEnd run_to_exit(Console& con, const std::function<void(Console&)>& program);

}  // namespace console
