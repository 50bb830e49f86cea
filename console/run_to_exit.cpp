// The exit ladder: the program's end, a signal, a fault of ours.
#include "console/run_to_exit.hpp"

#include <exception>

namespace console {

RunEnd run_to_exit(Console& con, const std::function<void(Console&)>& program) {
    RunEnd end;
    const auto ended = [&end, &con](const ProgramExit& exit) {
        end.status = exit.status;
        end.signal = exit.signal;
        if (exit.signal == 0 && !exit.watcher_ended) {
            con.ended(exit.status);
        }
        if (con.parting()) {
            end.status = out_of_step_status;
            end.parting = con.parting();
        }
    };
    try {
        try {
            program(con);  // a program that returns ends with status 0
        } catch (const ProgramExit& exit) {
            ended(exit);
        }
        con.finish();
    } catch (const ProgramExit& exit) {  // a signal while the last picture was shown
        ended(exit);
    } catch (const std::exception& error) {
        end = RunEnd{internal_error_status, 0, error.what(), std::nullopt};
    } catch (...) {
        end = RunEnd{internal_error_status, 0, "unknown exception", std::nullopt};
    }
    return end;
}

}  // namespace console
