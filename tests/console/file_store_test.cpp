// The Console's hand-over of an append to the backend's file store: the store puts the latest copy
// in the folder before the file opens, and is told after it has closed; a store that cannot keep
// the file ends the program as a failed write does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "sim/sim.hpp"
#include "sim/temp_folder.hpp"

namespace console {
namespace {

// A store whose latest copy holds a line that another game appended meanwhile.
class RecordingStore final : public FileStore {
public:
    explicit RecordingStore(const sim::TempFolder& folder) : folder_(folder) {}

    void append_opening(std::string_view name) override {
        calls.push_back("opening " + std::string(name));
        folder_.write(folder_.read() + "Toinen Painolla 300\r\n");
    }
    void append_closed(std::string_view name) override {
        calls.push_back("closed " + std::string(name) + ": " + folder_.read());
        if (refuse) {
            throw FileError{runtime_error_code::disk_write_error};
        }
    }

    std::vector<std::string> calls;
    bool refuse = false;

private:
    const sim::TempFolder& folder_;
};

void append_and_list(Console& con) {
    TextFile file = con.open_append("enkka.dat");
    con.write_text(file, "Oma Painolla 250"_cp);
    con.write_line(file);
    con.close_file(file);
    TextFile list = con.open_read("enkka.dat");
    con.read_line(list, 0);
    con.close_file(list);
    con.exit_program(0);
}

TEST(FileStore, AnAppendStartsFromTheLatestCopyAndIsKeptOnceClosed) {
    sim::TempFolder folder;
    folder.write("E\r\n");
    RecordingStore store(folder);
    sim::Sim sim;
    Console con(sim, sim, sim, folder.path(), &store);
    try {
        append_and_list(con);
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    // Once for the append, none for the read.
    EXPECT_EQ(store.calls, (std::vector<std::string>{
                               "opening enkka.dat",
                               "closed enkka.dat: E\r\nToinen Painolla 300\r\nOma Painolla 250\r\n",
                           }));
}

TEST(FileStore, AFileThatCannotBeKeptEndsTheProgramAsAFailedWrite) {
    sim::TempFolder folder;
    folder.write("E\r\n");
    RecordingStore store(folder);
    store.refuse = true;
    sim::Sim sim;
    Console con(sim, sim, sim, folder.path(), &store);
    int status = -1;
    try {
        append_and_list(con);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, runtime_error_code::disk_write_error);
    EXPECT_EQ(con.screen().row_utf8(1).substr(0, 43), "Runtime error 101 at close_file(enkka.dat).");
}

}  // namespace
}  // namespace console
